/*
 * Checks two positioning helpers with table-driven rows: where a window's top-left goes to centre
 * it over its owner, and how a wanted position is pulled back so that a frame of the given width
 * stays within a 1280 by 1024 screen.
 */
#include "ui/Centring.h"

#include <QTest>

class TestCentring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void centresOverOwner_data();
    void centresOverOwner();
    void keepsTheTitleBarOnScreen_data();
    void keepsTheTitleBarOnScreen();
};

void TestCentring::centresOverOwner_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    // x = 100 + (618 - 300) / 2 = 259 and y = 50 + (535 - 201) / 2 = 50 + 167 = 217.
    QTest::newRow("main window") << QRect(100, 50, 618, 535) << QSize(300, 201) << QPoint(259, 217);
    // Here the 5 spare pixels halve to 2.5, which rounds to the even 2. In the next row the 7
    // spare pixels give 3.5, which rounds to the even 4.
    QTest::newRow("half rounds down to even") << QRect(0, 0, 105, 105) << QSize(100, 100) << QPoint(2, 2);
    QTest::newRow("half rounds up to even") << QRect(0, 0, 107, 107) << QSize(100, 100) << QPoint(4, 4);
    // Near a screen edge the window still centres on its owner, even partly off screen.
    QTest::newRow("off screen") << QRect(-200, -100, 300, 200) << QSize(400, 300) << QPoint(-250, -150);
    // Negative offsets are kept: 10 + (100 - 300) / 2 = -90 and 10 + (100 - 200) / 2 = -40.
    QTest::newRow("larger than owner") << QRect(10, 10, 100, 100) << QSize(300, 200) << QPoint(-90, -40);
}

void TestCentring::centresOverOwner() {
    QFETCH(QRect, owner);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(CenteredTopLeft(owner, window), expected);
}

void TestCentring::keepsTheTitleBarOnScreen_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside") << QPoint(100, 80) << 630 << QPoint(100, 80);
    // Inside the screen's bounds, yet only a corner of the window would show.
    QTest::newRow("bottom-right corner") << QPoint(1279, 1023) << 630 << QPoint(650, 994);
    QTest::newRow("above and left") << QPoint(-500, -40) << 630 << QPoint(0, 0);
    // 1280 - 1500 is negative, so x is clamped to the screen's left edge, 0, while y needs no
    // change.
    QTest::newRow("wider than the screen") << QPoint(300, 10) << 1500 << QPoint(0, 10);
}

void TestCentring::keepsTheTitleBarOnScreen() {
    QFETCH(QPoint, wanted);
    QFETCH(int, frameWidth);
    QFETCH(QPoint, expected);
    QCOMPARE(KeepTitleBarOnScreen(wanted, frameWidth, 30, QRect(0, 0, 1280, 1024)), expected);
}

QTEST_GUILESS_MAIN(TestCentring)
#include "tst_centring.moc"
