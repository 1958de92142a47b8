// A person's clicks and keys reach the window in one batch (the program was
// busy for a moment): two or three fields edited and left before the event
// loop runs. Every field left is judged: each edit is stored, programmed and
// read back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "BoardRig.h"
#include "MainBoardRig.h"
#include "editor/pages/GsmPage.h"
#include "link/Cp1252.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

// Events queued as the window system queues them, delivered together by
// one flush: no timer and no posted event of the program runs in between.
class Batch {
public:
    explicit Batch(QWidget *top) : top_(top), window_(top->windowHandle()) {}

    void click(QWidget *w)
    {
        const QPoint local = w->mapTo(top_, w->rect().center());
        const QPoint global = top_->mapToGlobal(local);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            time_ += 700;  // apart enough never to make a double click
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window_, time_, QPointF(local), QPointF(global),
                t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, t);
        }
    }
    void key(int k, const QString &text = {})
    {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            ++time_;
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window_, time_, t, k, Qt::NoModifier, text);
        }
    }
    void type(const QString &digits)
    {
        for (QChar c : digits)
            key(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }
    // Every queued event, in one pass.
    void deliver() { QWindowSystemInterface::flushWindowSystemEvents(); }

private:
    QWidget *top_;
    QWindow *window_;
    ulong time_ = 100000;
};

class FieldsLeftTogether : public ::testing::TestWithParam<int> {};

TEST_P(FieldsLeftTogether, EveryEditIsStoredAndProgrammed)
{
    const int edited = GetParam();
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    QStringList boxes;
    MsgBox::setObserverForTests([&boxes](const MsgBox::Shown &s) { boxes << s.text; });
    m.clickTab(2);
    GsmPage *gsm = m.w->gsmPage();
    ASSERT_TRUE(gsm);
    ASSERT_TRUE(m.main->windowHandle());

    // Each number emptied and typed anew, the next box clicked; after the
    // last one edited, a box left as it is.
    QStringList numbers;
    Batch batch(m.main.get());
    for (int i = 0; i < edited; ++i) {
        QLineEdit *f = gsm->tbNumGsm[size_t(i)];
        ASSERT_TRUE(f->isVisible() && f->isEnabled());
        numbers << QStringLiteral("0612345") + QString::number(7 - i);
        ASSERT_NE(f->text(), numbers.last());
        batch.click(f);
        batch.key(Qt::Key_End);
        for (int k = 0; k < 30; ++k)
            batch.key(Qt::Key_Backspace);
        batch.type(numbers.last());
    }
    batch.click(gsm->tbNumGsm[size_t(edited)]);
    batch.deliver();
    ASSERT_EQ(QApplication::focusWidget(), gsm->tbNumGsm[size_t(edited)]);
    for (int i = 0; i < edited; ++i)
        ASSERT_EQ(gsm->tbNumGsm[size_t(i)]->text(), numbers[i]);
    // The event loop runs on.
    QCoreApplication::processEvents();
    for (int i = 0; i < edited; ++i)
        EXPECT_EQ(Cp1252::toText(m.rig.st.par.ParamSet.TELc[size_t(i)]), numbers[i]) << "tbNumGsm(" << i << ")";

    ASSERT_TRUE(m.program()) << m.label().toStdString();
    EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    const QList<QByteArray> atBoard = testsupport::TextsOf(m.rig.board.memory(), "TELc");
    for (int i = 0; i < edited; ++i)
        EXPECT_EQ(QString::fromLatin1(atBoard.value(i)), numbers[i]) << "tbNumGsm(" << i << ")";
    // A tab visit and a new read show what the board holds.
    m.clickTab(3);
    m.clickTab(2);
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    for (int i = 0; i < edited; ++i)
        EXPECT_EQ(gsm->tbNumGsm[size_t(i)]->text(), numbers[i]) << "tbNumGsm(" << i << ")";
    MsgBox::setObserverForTests(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldsLeftTogether, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::to_string(i.param) + "FieldsLeftInOnePass";
                         });

}  // namespace
