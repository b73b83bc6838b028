// A focused field's cursor blinks while the person uses the keyboard or the pointer, then stands
// still, so a window nobody touches stops drawing frames.
#include "shell/CursorBlinkLimit.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <memory>

using kelo::shell::CursorBlinkLimit;

class TestCursorBlinkLimit : public QObject {
    Q_OBJECT

private:
    int m_platformFlashTime = 0;

    static int flashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }

private slots:
    void initTestCase()
    {
        m_platformFlashTime = flashTime();
        if (m_platformFlashTime <= 0) {
            QSKIP("this platform does not blink text cursors");
        }
    }

    void cleanup() { QGuiApplication::styleHints()->setCursorFlashTime(m_platformFlashTime); }

    void whatWakesTheBlink_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("key press") << int(QEvent::KeyPress) << true;
        QTest::newRow("input method") << int(QEvent::InputMethod) << true;
        QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("wheel") << int(QEvent::Wheel) << true;
        QTest::newRow("focus moves") << int(QEvent::FocusIn) << true;
        QTest::newRow("window activated") << int(QEvent::WindowActivate) << true;
        QTest::newRow("mouse move (a pointer passing over)") << int(QEvent::MouseMove) << false;
        QTest::newRow("key release") << int(QEvent::KeyRelease) << false;
        QTest::newRow("update request (the window drawing)") << int(QEvent::UpdateRequest) << false;
    }

    void whatWakesTheBlink()
    {
        QFETCH(int, type);
        QFETCH(bool, wakes);
        CursorBlinkLimit limit(50);
        QCOMPARE(flashTime(), m_platformFlashTime);
        QTRY_VERIFY(!limit.blinking());
        QCOMPARE(flashTime(), 0); // a period of 0: the cursor is shown and stands still

        QWindow window;
        std::unique_ptr<QEvent> event;
        switch (QEvent::Type(type)) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            event = std::make_unique<QKeyEvent>(QEvent::Type(type), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            event = std::make_unique<QMouseEvent>(QEvent::Type(type), QPointF(5, 5), QPointF(5, 5),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            break;
        case QEvent::Wheel:
            event = std::make_unique<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            break;
        case QEvent::FocusIn:
            event = std::make_unique<QFocusEvent>(QEvent::FocusIn, Qt::TabFocusReason);
            break;
        default:
            event = std::make_unique<QEvent>(QEvent::Type(type));
            break;
        }
        QCoreApplication::sendEvent(&window, event.get());
        QCOMPARE(limit.blinking(), wakes);
        QCOMPARE(flashTime(), wakes ? m_platformFlashTime : 0);
        if (wakes) {
            QTRY_VERIFY(!limit.blinking()); // and it stops again once the person is quiet
            QCOMPARE(flashTime(), 0);
        }
    }

    // What it is for: a window with a focused text field draws frames while the cursor blinks, and
    // none once it stands still.
    void aQuietWindowStopsDrawing()
    {
        CursorBlinkLimit limit(2500);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "Window { width: 200; height: 60; visible: true\n"
            "    TextInput { objectName: \"field\"; focus: true; width: 180; height: 30; text: \"abc\" }\n"
            "}\n",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(window->activeFocusItem() != nullptr);

        int frames = 0;
        connect(window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(1500);
        QVERIFY2(limit.blinking(), "the cursor stopped blinking before the person was quiet");
        QVERIFY2(frames >= 2, qPrintable(QStringLiteral("%1 frames while the cursor blinked").arg(frames)));

        QTRY_VERIFY_WITH_TIMEOUT(!limit.blinking(), 5000);
        QTest::qWait(300); // the frame that shows the cursor standing
        frames = 0;
        QTest::qWait(1500);
        QCOMPARE(frames, 0);

        QTest::keyClick(window, Qt::Key_End); // the person is back: it blinks again
        QVERIFY(limit.blinking());
        QCOMPARE(flashTime(), m_platformFlashTime);
    }
};

QTEST_MAIN(TestCursorBlinkLimit)
#include "tst_cursor_blink_limit.moc"
