/*
 * Exercises TDesignController, which takes over the mouse for registered widgets so they can be
 * moved and resized. It also exercises DesignDrag, the geometry calculation for one press, which
 * is checked here on its own. Each test builds a fresh view of four widgets in init and registers
 * them with different flags. It then drives real mouse events and compares geometry, the
 * controller's Status text, the hover cursor and, after Clear, the widgets' own behaviour. cleanup
 * deletes the controller before the view it acts on.
 */
#include "appearance/DesignController.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// A press at `local` on the control, then moves of the mouse by each offset from the press point,
// in screen terms: the control moves under the mouse meanwhile.
void Drag(QWidget* control, QPoint local, const QVector<QPoint>& offsets) {
    // The press point is kept in screen coordinates because the control moves during the drag;
    // each offset is mapped back into the control's current frame, so an offset of 40 always means
    // 40 screen pixels from the press.
    const QPoint press = control->mapToGlobal(local);
    QTest::mousePress(control, Qt::LeftButton, {}, local);
    for (const QPoint& offset : offsets)
        QTest::mouseMove(control, control->mapFromGlobal(press + offset));
    // The release lands at the last offset; every row passes at least one offset, so value()
    // always finds an element here.
    QTest::mouseRelease(control, Qt::LeftButton, {},
                        control->mapFromGlobal(press + offsets.value(offsets.size() - 1)));
}

QPoint Corner(QWidget* control) {
    // Three pixels inside the bottom-right corner: for the 168 by 224 photo that is (165, 221),
    // the same point the layout test presses to resize.
    return QPoint(control->width() - 3, control->height() - 3);
}
} // namespace

class TestDesignController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dragsFollowTheMouse_data();
    void dragsFollowTheMouse();
    void proportionalResize_data();
    void proportionalResize();
    void holdingWithoutMovingChangesNothing();
    void cursorShowsWhatAPressWouldDo();
    void removeGivesTheControlsTheirOwnBehaviourBack();

private:
    // Parent of every control, so deleting it in cleanup deletes all four children.
    QWidget* m_view = nullptr;
    QLabel* m_photo = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_button = nullptr;
    TDesignController* m_controller = nullptr;
};

void TestDesignController::init() {
    m_view = new QWidget;
    m_view->resize(570, 360);
    m_photo = new QLabel(m_view);
    m_photo->setObjectName(QStringLiteral("photo"));
    m_photo->setGeometry(340, 19, 168, 224);
    m_banner = new QLabel(m_view);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setGeometry(8, 146, 310, 70);
    m_label = new QLabel(QStringLiteral("Company Name"), m_view);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(8, 248, 200, 30);
    m_button = new QPushButton(QStringLiteral("OK"), m_view);
    m_button->setGeometry(182, 37, 60, 28);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_controller = new TDesignController;
    // Only the photo keeps proportions and is capped at 300 by 300; the label and the button can
    // only move, so a corner press on them moves them too.
    m_controller->Add(m_banner, dtMove | dtResize);
    m_controller->Add(m_photo, dtMove | dtResize | dtKeepProportions, 300, 300);
    m_controller->Add(m_label, dtMove);
    m_controller->Add(m_button, dtMove);
}

void TestDesignController::cleanup() {
    delete m_controller;
    delete m_view;
}

void TestDesignController::dragsFollowTheMouse_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("fromCorner");
    QTest::addColumn<QVector<QPoint>>("offsets");
    QTest::addColumn<QRect>("expected");
    // 168 + 40 = 208 wide; the height follows as 224 * 208 / 168 = 277.33, kept as 277.
    QTest::newRow("photo corner: wider by 40, taller in proportion")
        << "photo" << true << QVector<QPoint>{{10, 2}, {40, 10}} << QRect(340, 19, 208, 277);
    // 225 wide is 300 high: the last size whose both sides the settings read back.
    QTest::newRow("photo corner: past 300 high keeps the last allowed size")
        << "photo" << true << QVector<QPoint>{{40, 0}, {57, 0}, {120, 0}, {200, 50}}
        << QRect(340, 19, 225, 300);
    // A press at (20, 10) is away from the corner, so the box moves by (-30, 15): 340 - 30 = 310,
    // 19 + 15 = 34, with the size unchanged.
    QTest::newRow("photo away from the corner moves")
        << "photo" << false << QVector<QPoint>{{-30, 15}} << QRect(310, 34, 168, 224);
    // Without proportions each side takes its own offset: 310 + 20 = 330 wide, 70 - 30 = 40 high.
    QTest::newRow("banner corner: width and height apart")
        << "banner" << true << QVector<QPoint>{{20, -30}} << QRect(8, 146, 330, 40);
    // The first move brings 310 by 70 to exactly 8 by 8; the second would give 7 by 7 and is
    // refused, so the previous size stays.
    QTest::newRow("banner corner: down to 8 by 8 and no smaller")
        << "banner" << true << QVector<QPoint>{{-302, -62}, {-303, -63}} << QRect(8, 146, 8, 8);
    // The label has only dtMove, so a press at its corner moves it by (25, 5) to (33, 253).
    QTest::newRow("label corner only moves")
        << "label" << true << QVector<QPoint>{{25, 5}} << QRect(33, 253, 200, 30);
    QTest::newRow("back to the press point, back in place")
        << "label" << false << QVector<QPoint>{{60, 60}, {0, 0}} << QRect(8, 248, 200, 30);
    // Positions are not clamped to the view: (8 - 100, 248 + 200) = (-92, 448).
    QTest::newRow("dragged out of the view")
        << "label" << false << QVector<QPoint>{{-100, 200}} << QRect(-92, 448, 200, 30);
}

void TestDesignController::dragsFollowTheMouse() {
    QFETCH(QString, control);
    QFETCH(bool, fromCorner);
    QFETCH(QVector<QPoint>, offsets);
    QFETCH(QRect, expected);
    auto* widget = m_view->findChild<QWidget*>(control);
    // Rows that press away from the corner all use (20, 10), which lies inside each control and
    // away from its resize corner.
    Drag(widget, fromCorner ? Corner(widget) : QPoint(20, 10), offsets);
    QCOMPARE(widget->geometry(), expected);
    // Status reads "up" after every release, whatever the drag did.
    QCOMPARE(m_controller->Status(), QStringLiteral("up"));
}

// A corner drag in proportion, from the box's bottom-right corner by one move of the mouse.
void TestDesignController::proportionalResize_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("the larger move leads: across") << QSize(168, 224) << QPoint(40, 10) << QSize(208, 277);
    QTest::newRow("the larger move leads: down") << QSize(168, 224) << QPoint(5, 40) << QSize(208, 277);
    QTest::newRow("up to the maximum height") << QSize(168, 224) << QPoint(57, 0) << QSize(225, 300);
    QTest::newRow("past the maximum height keeps the size")
        << QSize(168, 224) << QPoint(58, 0) << QSize(168, 224);
    QTest::newRow("down to the minimum height") << QSize(100, 20) << QPoint(-55, -60) << QSize(45, 9);
    QTest::newRow("under the minimum height keeps the size")
        << QSize(100, 20) << QPoint(-70, -80) << QSize(100, 20);
}

void TestDesignController::proportionalResize() {
    QFETCH(QSize, box);
    QFETCH(QPoint, move);
    QFETCH(QSize, expected);
    // The origin is the photo's place in init, so only the size varies between rows.
    const QRect origin(QPoint(340, 19), box);
    const QPoint corner = origin.bottomRight();
    // Limits run from 8 by 8 to 300 by 300; the press point is the box's own corner three pixels
    // in, which is what makes Sizing true.
    const DesignDrag drag(dtMove | dtResize | dtKeepProportions, DesignLimits{8, 8, 300, 300}, origin,
                          QPoint(box.width() - 3, box.height() - 3), corner);
    QVERIFY(drag.Sizing());
    // The rows expect the larger of the two signed offsets to set the width, with the height
    // following: for (-55, -60) on 100 by 20, -55 gives width 45 and height 20 * 45 / 100 = 9. For
    // (58, 0) the height would reach 301, so the box is returned unchanged.
    QCOMPARE(drag.Follow(corner + move, origin), QRect(origin.topLeft(), expected));
}

void TestDesignController::holdingWithoutMovingChangesNothing() {
    const QRect before = m_photo->geometry();
    QTest::mousePress(m_photo, Qt::LeftButton, {}, Corner(m_photo));
    QCOMPARE(m_controller->Status(), QStringLiteral("down"));
    QTest::mouseMove(m_photo, Corner(m_photo));
    // The button stays down for a moment with the mouse still at the press point; the geometry
    // must still match afterwards.
    QTest::qWait(30);
    QTest::mouseRelease(m_photo, Qt::LeftButton, {}, Corner(m_photo));
    QCOMPARE(m_photo->geometry(), before);
    QCOMPARE(m_controller->Status(), QStringLiteral("up"));
}

void TestDesignController::cursorShowsWhatAPressWouldDo() {
    // A move with no button held, sent straight to the widget, only asks for the hover cursor and
    // cannot start a drag.
    const auto hover = [](QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        return widget->cursor().shape();
    };
    // Only a resizable control's corner gives the diagonal cursor; the label, though registered,
    // shows the move cursor even at its corner.
    QCOMPARE(hover(m_photo, Corner(m_photo)), Qt::SizeFDiagCursor);
    QCOMPARE(hover(m_photo, QPoint(10, 10)), Qt::SizeAllCursor);
    QCOMPARE(hover(m_label, Corner(m_label)), Qt::SizeAllCursor);
}

void TestDesignController::removeGivesTheControlsTheirOwnBehaviourBack() {
    QSignalSpy clicks(m_button, &QPushButton::clicked);
    // While the button is registered, its press and release go to the controller, so clicked is
    // not emitted.
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    // Mouse tracking lets hover moves arrive without a button held, which the cursor feedback
    // relies on; Clear must turn it off again.
    QVERIFY(m_button->hasMouseTracking());
    m_controller->Clear();
    QVERIFY(!m_controller->isDesigned(m_button));
    // getDesignType gives 0 for a control that is no longer registered.
    QCOMPARE(m_controller->getDesignType(m_photo), 0);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!m_button->hasMouseTracking());
    // WA_SetCursor being unset means the design cursor was unset, not merely replaced.
    QVERIFY(!m_button->testAttribute(Qt::WA_SetCursor));
    const QRect before = m_label->geometry();
    Drag(m_label, QPoint(20, 10), {{30, 30}});
    // The same drag that moved it in design mode now leaves the label in place.
    QCOMPARE(m_label->geometry(), before);
}

QTEST_MAIN(TestDesignController)
#include "tst_designcontroller.moc"
