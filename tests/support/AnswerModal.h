#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `answer` on the next modal window of its kind, once it is open.
template <typename Window> void AnswerModal(std::function<void(Window*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(window);
        }
    });
    poll->start();
}
