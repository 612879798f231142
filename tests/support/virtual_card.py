#!/usr/bin/env python3
"""A Tallybadge for the vpcd virtual reader.

Speaks the vpcd protocol as a virtual card: each message is a two-byte big-endian length and a
payload; one-byte payloads are control codes (0 power off, 1 power on, 2 reset, 4 send the ATR),
longer ones are command APDUs to answer. It answers the serial-number read command with the
answer it was given and anything else with 6D00.

Controlled over a Unix socket, one line per command, each answered with "ok" or "error ...":
  insert <answer in hex>   put the card into the reader (connect to vpcd)
  remove                   take it out (close the connection)
"""
import argparse
import os
import socket
import struct
import threading

ATR = bytes.fromhex("3b80800101")
READ_SERIAL = bytes.fromhex("00b6001907")
INS_NOT_SUPPORTED = bytes.fromhex("6d00")
POWER_OFF, POWER_ON, RESET, GET_ATR = 0, 1, 2, 4


def receive_exactly(conn, size):
    data = b""
    while len(data) < size:
        # vpcd sends power-on and the ATR request back to back; a delayed ACK would hold the
        # second for 40 ms, so acknowledge at once.
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def send_message(conn, payload):
    conn.sendall(struct.pack(">H", len(payload)) + payload)


class Card:
    def __init__(self, port):
        self.port = port
        self.conn = None
        self.answer = b""
        self.lock = threading.Lock()

    def insert(self, answer):
        with self.lock:
            if self.conn:
                return "error already inserted"
            self.answer = answer
            self.conn = socket.create_connection(("127.0.0.1", self.port), timeout=5)
            self.conn.settimeout(None)
            self.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self.serve, args=(self.conn,), daemon=True).start()
        return "ok"

    def remove(self):
        with self.lock:
            if self.conn:
                self.conn.shutdown(socket.SHUT_RDWR)
                self.conn.close()
                self.conn = None
        return "ok"

    def reply_to(self, payload):
        if len(payload) == 1:
            return ATR if payload[0] == GET_ATR else None
        return self.answer if payload == READ_SERIAL else INS_NOT_SUPPORTED

    def serve(self, conn):
        try:
            while True:
                header = receive_exactly(conn, 2)
                if header is None:
                    return
                payload = receive_exactly(conn, struct.unpack(">H", header)[0])
                if payload is None:
                    return
                reply = self.reply_to(payload)
                if reply is not None:
                    send_message(conn, reply)
        except OSError:
            return


def handle_command(card, line):
    words = line.split()
    if len(words) == 2 and words[0] == "insert":
        try:
            return card.insert(bytes.fromhex(words[1]))
        except (ValueError, OSError) as error:
            return "error " + str(error)
    if words == ["remove"]:
        return card.remove()
    return "error unknown command"


def serve_control(card, path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
    while True:
        client, _ = server.accept()
        with client, client.makefile("rw") as stream:
            for line in stream:
                stream.write(handle_command(card, line) + "\n")
                stream.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--control", required=True, help="Unix socket for insert/remove commands")
    parser.add_argument("--port", type=int, default=35963, help="vpcd port on 127.0.0.1")
    args = parser.parse_args()
    serve_control(Card(args.port), args.control)


if __name__ == "__main__":
    main()
