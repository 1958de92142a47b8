// The parameter window's archive question against a new read.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <memory>

#include "TempArchive.h"
#include "TestSupport.h"
#include "params/ExchangeStates.h"
#include "AppState.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "shell/ui/FormContainer.h"

namespace {

struct StoredRows {
    ArchiveState arc;
    explicit StoredRows(const QString &path) { arc.DbPathOverride = path; }
    ~StoredRows() { ReleaseArchive(arc); }
    std::vector<ArchiveRow> all()
    {
        OpenArchive(arc, ArchiveOpen::ReadOnly);
        ListArchive(arc, ArchiveTable::Param);
        return arc.DbRs;
    }
};

// The question about a set is open; READ starts a new read, which empties
// ParamText; "Sì" must not store that empty set, nor call the board's own
// row a duplicate.
TEST(ArchiveQuestionWindow, NewReadClosesTheQuestionSoYesChangesNoRow)
{
    for (const bool ownRowStored : {false, true}) {
        SCOPED_TRACE(ownRowStored ? "the board has a row" : "no row yet");
        testsupport::TempArchive archiveFile;
        ASSERT_TRUE(archiveFile.createArchive());
        const QString path = archiveFile.path;
        AppState st;
        st.arc.DbPathOverride = path;
        if (ownRowStored) {
            ASSERT_TRUE(SaveParamRow(st.arc, "004711", "0A1B2C3D", "3.10", "GOOD SET").ok());
        }
        const auto before = StoredRows(path).all();

        auto w = std::make_unique<FormProgGPRS>(st, nullptr);
        st.shell.PortaAperta[0] = true;
        // A complete ID3 read of board 004711 / 0A1B2C3D has just ended.
        st.par.ParamSet.Protocollo = 0;
        st.par.ParamSet.PeriphCode = 4711;
        st.par.ParamSet.VersioneFw = "3.10";
        st.ex.tbMyCode = QStringLiteral("004711");
        st.ex.tbOmissis = QStringLiteral("0A1B2C3D");
        st.rec.ParamText = "SET JUST READ";
        w->askArchiveSave();
        ASSERT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
        ASSERT_FALSE(w->frameWARN->isHidden());
        ASSERT_EQ(w->cmdResponse[0]->Caption(), QStringLiteral("Sì"));

        w->cmdread_Click();
        EXPECT_EQ(st.ex.ExchangeState, params::ExState::HandshakeSend) << "the read has started";
        st.rec.ParamText.clear();   // what the first block request does
        EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnNone);
        EXPECT_TRUE(w->frameWARN->isHidden());

        w->cmdResponse_Click(0);   // "Sì", had it still been there
        EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnNone);
        EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
        EXPECT_TRUE(w->frameWARN->isHidden()) << w->labelWarn->text().toStdString();
        const auto after = StoredRows(path).all();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].Dati, before[i].Dati);
            EXPECT_EQ(after[i].Data, before[i].Data);
        }
        w.reset();
    }
}

}  // namespace
