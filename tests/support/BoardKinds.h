#pragma once
// The kinds of board a bench meets, as the simulated board plays them: a
// GPRS board on firmware 4.28 (the 3.10 profile's records, its version at
// 4.28), one on 4.20, a GSM-ID2 board and a GPRS 3.10 one; and what the
// tool is to believe of each once its version reply came.
#include <QFile>
#include <QStringList>

#include "BoardRig.h"
#include "Memory.h"

namespace testsupport {

enum class BoardKind { Fw428, Fw420, GsmId2, Fw310 };

struct BoardKindInfo {
    const char *name;
    const char *profile;
    simboard::Profile memory;
    const char *version;  // in place of the profile's, when given
    bool id2, fw420, fw428;
};

inline const BoardKindInfo &InfoOf(BoardKind k)
{
    static const BoardKindInfo kinds[] = {
        {"Fw428", "GPRS 3.10", simboard::Profile::Gprs310, "4.28", false, true, true},
        {"Fw420", "GPRS 4.20", simboard::Profile::Gprs420, nullptr, false, true, false},
        {"GsmId2", "GSM-ID2", simboard::Profile::GsmId2, nullptr, true, false, false},
        {"Fw310", "GPRS 3.10", simboard::Profile::Gprs310, nullptr, false, false, false},
    };
    return kinds[int(k)];
}

// The board of kind k on the rig's line, in place of the one there; `extra`
// are more of periph-sim's arguments (a fault, another code and Ident).
inline bool StartBoardOfKind(BoardRig &rig, BoardKind k, const QStringList &extra = {})
{
    const BoardKindInfo &i = InfoOf(k);
    simboard::Memory mem = simboard::profileMemory(i.memory);
    if (i.version)
        mem.find("VERS")->data = QByteArray(i.version, 5);
    const QString blob = rig.dir.filePath(QStringLiteral("board.blob"));
    QFile f(blob);
    if (!f.open(QIODevice::WriteOnly) || f.write(mem.toBlob()) < 0)
        return false;
    f.close();
    return rig.start(QStringList{QStringLiteral("--profile"), QString::fromLatin1(i.profile), QStringLiteral("--blob"),
                                 blob}
                     + extra);
}

// The tool's writes that are handshakes (19 plain bytes, letter '@').
inline int HandshakesWritten(const QList<QByteArray> &writes)
{
    int n = 0;
    for (const QByteArray &w : writes)
        if (w.size() == 19 && w.at(6) == '@')
            ++n;
    return n;
}

}  // namespace testsupport
