#pragma once
// Helpers shared by the codec tests of entries 28..77: a harness around a
// freshly loaded state, a field-by-field diff for readable failures, and the
// round trip every code must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDate>

#include "params/Codecs.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "AppState.h"

#include "RecordsTestUtil.h"

namespace rt {

// A record header: code, first, count, little-endian length.
inline QByteArray Hdr(const char *code, int first, int count, int len)
{
    return QByteArray(code, 4) + Bytes({first, count, len & 0xFF, len >> 8});
}

// n letters from `first` on, wrapping after 'z'.
inline QByteArray Chars(int n, char first = 'a')
{
    QByteArray t;
    for (int i = 0; i < n; ++i)
        t.append(char(first + i % 26));
    return t;
}

// A fresh state as the parameter window leaves it after loading.
struct CodecHarness {
    AppState st;
    CodecHarness()
    {
        params::InitDefaults(st, QDate(2026, 12, 16));
        st.par.ParamSet = st.par.ParamSetDefault;
        st.par.ParamSetRead = st.par.ParamSetDefault;
        IniSubject(st.par, st.ex, true);
        IniPending(st.par);
    }
    ParGPRS &set() { return st.par.ParamSet; }
    // The archive record that entry N encodes from ParamSet (empty: none).
    QByteArray encode(int N)
    {
        st.rec.ArchiveMode = true;
        st.rec.ArchivePos = 0;
        st.rec.ArchiveLen = 0;
        bool sent = false;
        params::WriteParam(st, N, sent);
        st.rec.ArchiveMode = false;
        const QByteArray r(reinterpret_cast<const char *>(st.rec.ArchiveBlob.data()), st.rec.ArchiveLen);
        EXPECT_EQ(sent, !r.isEmpty());
        return r;
    }
    bool walk(const QByteArray &blob)
    {
        EXPECT_TRUE(params::BlobFromParamText(st, blob));
        return params::WalkArchiveBlob(st);
    }
    // One record as a reply would carry it: header at 7, data at 15; RxLen
    // ends with the record unless given.
    int putRecord(const QByteArray &header, const QByteArray &data, int rxLen = -1)
    {
        st.link.RxBuf.fill(0xEE);
        const QByteArray r = header + data;
        std::copy(r.begin(), r.end(), st.link.RxBuf.begin() + 7);
        st.link.RxLen = rxLen >= 0 ? rxLen : 7 + int(r.size());
        return 15;
    }
};

// Names of the fields of entries 28..77 (and the flags they depend on) that
// differ, for readable failures.
inline std::string Diff(const ParGPRS &a, const ParGPRS &b)
{
    std::string d;
#define F(x) if (!(a.x == b.x)) d += #x " ";
    F(PINN) F(Protocollo) F(GPap) F(GPip) F(GPipNome) F(Porta) F(GPRS) F(SMSn) F(SMSt)
    F(ControlloTotale) F(CNTO) F(INPL) F(INTP) F(INTPImpianto) F(ISSWBit0) F(ISSWBit1)
    F(TxFineMancato) F(Rifasamento) F(PERC) F(VersioneFw) F(TPsm) F(BTsm) F(ACsm) F(BTdl)
    F(FWnt) F(DPdl) F(GPls) F(GPao) F(JAMM) F(MNPL) F(DCMN) F(CBST) F(GPfw) F(GPfm) F(GPdn)
    F(LSpr) F(GPcn) F(IPlf) F(TCPH) F(TCPD) F(TCPG) F(TCPM) F(MLip) F(MLto) F(MLfr) F(MLmd)
    F(MLus) F(MLpw) F(WRKmLan) F(WRKmGsm) F(WRKmRiavvio) F(ALsm) F(TCbt) F(AbilitaID3)
    F(AbilitaFw3) F(AbilitaFw310) F(PerifericaLAN)
#undef F
    if (d.empty() && !(a == b))
        d = "(a field outside entries 28..77)";
    return d;
}

using Setter = std::function<void(ParGPRS &)>;
struct RoundTrip {
    int N;
    std::vector<Setter> values;  // each differs from the next in every field of the code
};

// Encodes every value into a record, walks it into a set that holds the next
// value, and expects exactly the code's fields to change; the commit step
// must copy the same fields.
inline void RunRoundTrips(const std::vector<RoundTrip> &cases)
{
    for (const RoundTrip &c : cases) {
        const int n = int(c.values.size());
        for (int i = 0; i < n; ++i) {
            CodecHarness h;
            SCOPED_TRACE(testing::Message() << "code " << CodecFor(c.N)->code << " value " << i);
            const Setter &src = c.values[i];
            const Setter &dst = c.values[(i + 1) % n];

            src(h.set());
            const QByteArray rec = h.encode(c.N);
            ASSERT_FALSE(rec.isEmpty());
            EXPECT_EQ(rec.left(4), QByteArray(CodecFor(c.N)->code, 4));
            EXPECT_EQ(uint8_t(rec[4]), 0) << "First";
            EXPECT_EQ(uint8_t(rec[6]) + 256 * uint8_t(rec[7]), rec.size() - 8) << "Len";
            const ParGPRS encoded = h.set();

            ParGPRS start = h.st.par.ParamSetDefault;
            dst(start);
            ParGPRS expected = start;
            src(expected);
            ASSERT_EQ(expected, [&] { ParGPRS e = start; src(e); return e; }());

            h.st.par.ParamSet = start;
            h.st.par.ParamTable[c.N].Pending = true;
            EXPECT_TRUE(h.walk(rec));
            EXPECT_TRUE(h.st.par.ParamSet == expected) << Diff(h.st.par.ParamSet, expected);
            EXPECT_FALSE(h.st.par.ParamTable[c.N].Pending);

            // Commit: ParamSetRead takes what the record carried.
            h.st.par.ParamSet = encoded;
            h.st.par.ParamSetRead = start;
            bool sent = true;
            params::WriteParam(h.st, 500 + c.N, sent);
            EXPECT_FALSE(sent);
            EXPECT_TRUE(h.st.par.ParamSetRead == expected) << "commit: " << Diff(h.st.par.ParamSetRead, expected);
        }
    }
}

// The entries of one codec file stand in table order from index `first`
// and are the ones CodecFor finds.
inline void ExpectTableOrder(std::span<const CodecEntry> entries, int first, size_t count)
{
    CodecHarness h;
    ASSERT_EQ(entries.size(), count);
    for (int i = 0; i < int(count); ++i) {
        EXPECT_EQ(QByteArray(entries[i].code, 4), h.st.par.ParamTable[first + i].codeBytes()) << i;
        EXPECT_EQ(CodecFor(first + i), &entries[i]);
    }
}

}  // namespace rt
