// Labels show texts from outside the program (a file path, a board's or a
// modem's reply, a stored value): none of them may take a "<" or an "&" for
// markup. Every label of every window shows plain text; the three function
// windows opened from the main window, the others as their openers make them.
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "MainRig.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormPropComm.h"

namespace {

void ExpectPlain(const QWidget *root, const char *window)
{
    ASSERT_NE(root, nullptr) << window;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    EXPECT_FALSE(labels.isEmpty()) << window;
    for (const QLabel *l : labels)
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << window << ": " << l->objectName().toStdString() << " \""
                                                  << l->text().toStdString() << '"';
}

TEST(PlainTextLabels, EveryWindowShowsItsLabelsAsPlainText)
{
    testsupport::MainRig rig;
    ExpectPlain(&rig.main, "formContainer");

    rig.click(rig.main.qxButtons(FormContainer::Programmazione));
    auto *editor = rig.open<FormProgGPRS>();
    ExpectPlain(editor, "formProgGPRS");
    editor->qxRdWrFile_Click();
    ExpectPlain(editor->archiveWindow(), "formDBMSH");
    editor->archiveWindow()->Command1_Click();
    QPointer<FormFASCE> fasce = OpenFormFASCE(rig.st, editor, editor->qxButtons_close);
    ExpectPlain(fasce, "formFASCE");
    delete fasce.data();
    editor->qxButtons_close->click();

    rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
    auto *viewer = rig.open<archive::ui::FormEventi>();
    ExpectPlain(viewer, "formEventi");
    editor = nullptr;
    ExpectPlain(viewer->target(), "formTarget (hidden)");
    viewer->qxButtons_close->click();

    rig.click(rig.main.qxButtons(FormContainer::TestUpLoad));
    auto *target = rig.open<maintenance::ui::FormTarget>();
    ExpectPlain(target, "formTarget");
    {
        maintenance::ui::FormScan scan(rig.st);
        ExpectPlain(&scan, "formSCAN");
    }
    {
        FormUpLoad upload(rig.st, nullptr, target, nullptr);
        upload.setAttribute(Qt::WA_DeleteOnClose, false);
        ExpectPlain(&upload, "formUpLoad");
    }
    FormPropComm comm(rig.st, &rig.port);
    ExpectPlain(&comm, "formPropComm");
}

}  // namespace
