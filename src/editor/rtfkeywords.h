#pragma once
// The RTF control words the reader knows, by name.
#include <QByteArrayView>

namespace RtfKeyword {

enum class Id {
    // document
    rtf, ansi, mac, pc, pca, ansicpg, deff, uc, u,
    // destinations
    fonttbl, colortbl, stylesheet, listtable, list, listlevel, listoverridetable, listoverride, lfolevel,
    pict, pn, shppict, field, fldrslt, object, result, footnote, leveltext, pntxta, pntxtb, skipped,
    quilloraanchor, quilloraexpan,
    // character
    plain, f, fs, b, i, strike, striked, ul, uldb, ulother, ulnone, sub, super, nosupersub, up, dn,
    cf, cb, chcbpat, highlight, rtlch, ltrch, af, afs, ab, ai, v, chftn, ftnalt,
    // paragraph
    pard, par, ql, qr, qc, qj, fi, li, ri, sb, sa, sl, slmult, tqr, tqc, tqdec, tldot, tlmdot, tlhyph,
    tleq, tlul, tlth, tx, tb, s, outlinelevel, ls, ilvl, pagebb,
    // named characters (Info::character) and breaks
    character, page, sect, cell,
    // tables of the header
    fcharset, cpg, fprq, red, green, blue, cs, ds, ts, listid, levelnfc, levelnfcn, levelstartat,
    listoverridestartat,
    // pictures
    pngblip, jpegblip, dibitmap, wbitmap, metafile, picw, pich, picwgoal, pichgoal, picscalex, picscaley,
    wbmbitspixel, wbmwidthbytes,
    // old numbering
    pnlvlblt, pnlvlbody, pnlvl, pnlvlcont, pndec, pnlcltr, pnucltr, pnlcrm, pnucrm, pnstart,
};

struct Info {
    Id id;
    bool destination; // opens a destination when it starts a group
    char16_t character = 0; // what a named character (\emdash, \tab ...) stands for
};

// nullptr for a word the reader does not know.
const Info *find(QByteArrayView name);

}
