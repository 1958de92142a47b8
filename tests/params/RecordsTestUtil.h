#pragma once
// Small helpers for the record and codec tests: a freshly loaded parameter
// window state, one record encoded in archive mode, a blob walked back.
#include <cstring>

#include <QByteArray>
#include <QDate>

#include "params/CheckVariati.h"
#include "params/Codecs.h"
#include "params/Records.h"
#include "AppState.h"

namespace rt {

// The parameter window's load step, optionally for a board of this version.
inline void Load(AppState &st, const char *version = nullptr)
{
    params::InitDefaults(st, QDate(2026, 12, 16));
    st.par.ParamSet = st.par.ParamSetDefault;
    if (version) {
        st.par.ParamSet.VersioneFw = version;
        params::DecodificaVersione(st.par);
    }
    st.par.ParamSetRead = st.par.ParamSet;
    IniSubject(st.par, st.ex, true);
    IniPending(st.par);
    st.ex.ModoID3 = true;
}

inline QByteArray Blob(const AppState &st)
{
    return QByteArray(reinterpret_cast<const char *>(st.rec.ArchiveBlob.data()), st.rec.ArchiveLen);
}

// Entry N alone, as the archive mode appends it.
inline QByteArray ArchiveRecord(AppState &st, int N)
{
    bool sent = false;
    st.rec.ArchivePos = 0;
    st.rec.ArchiveLen = 0;
    st.rec.ArchiveMode = true;
    params::WriteParam(st, N, sent);
    st.rec.ArchiveMode = false;
    return Blob(st);
}

// Walks `bytes` as a stored blob (records from offset 0).
inline bool WalkBlob(AppState &st, const QByteArray &bytes)
{
    if (!params::BlobFromParamText(st, bytes))
        return false;
    return params::WalkArchiveBlob(st);
}

// Walks `records` as a block-read reply: 7 header bytes, the records, a
// closing 0 and 4 CRC bytes (the walker does not look at those).
inline bool WalkReply(AppState &st, const QByteArray &records)
{
    QByteArray frame("\x16\x00\x01\x02\x03\x00R", 7);
    frame += records;
    frame += QByteArray(5, '\0');
    std::memcpy(st.link.RxBuf.data(), frame.constData(), size_t(frame.size()));
    st.link.RxLen = int(frame.size());
    return params::ReadParamRecords(st, int(frame.size()), true);
}

// A record built by hand.
inline QByteArray Record(const char *code, int first, int count, const QByteArray &data, int len = -1)
{
    if (len < 0)
        len = int(data.size());
    QByteArray r(code, 4);
    r += char(first);
    r += char(count);
    r += char(len & 0xFF);
    r += char(len >> 8);
    return r + data;
}

inline QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b += char(x);
    return b;
}

}  // namespace rt
