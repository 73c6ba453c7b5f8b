/*
 * Maps RTF control-word names to their Info: the Id, whether the word opens a destination, and for
 * named characters the UTF-16 code unit it stands for. Five macros turn the entry list into
 * name/Info pairs, and table() copies them once into a hash map on the first lookup. find rejects
 * empty or over-long names, then returns a pointer into that map or nullptr. Many names share one
 * Id (the underline variants, the skipped destinations, the metafile kinds), so the reader can
 * handle them with a single case.
 */
#include "editor/rtfkeywords.h"

#include <string_view>
#include <unordered_map>

namespace RtfKeyword {

namespace {

// The name views point at string literals, which live for the whole program, so the map can use
// them as keys without copying.
struct Entry {
    std::string_view name;
    Info info;
};

// The macro argument is both the spelled name (stringized) and the Id enumerator, so the RTF word
// and the enumerator must be spelled the same; such words do not open a destination.
#define W(name) {#name, {Id::name, false}}
// Reads a word as another Id, e.g. "lin" is handled exactly like li and "qd" like qj.
#define ALIAS(name, id) {name, {Id::id, false}}
// Like W, but the word opens a destination when it starts a group.
#define DEST(name) {#name, {Id::name, true}}
// Takes a string rather than an identifier because some of these names, such as "do", "private"
// and "operator", are C++ keywords and cannot be Id enumerators; all of them share Id::skipped and
// count as destinations.
#define SKIP(name) {name, {Id::skipped, true}}
// The character is truncated to char16_t; every value given is below 0x10000, e.g. "emdash" stands
// for U+2014 and "tab" for a tab.
#define CHAR(name, ch) {name, {Id::character, false, char16_t(ch)}}

// Order does not matter for lookup; if a name were listed twice, emplace in table() would keep the
// first entry and drop the later one.
const Entry kEntries[] = {
    W(rtf), W(ansi), W(mac), W(pc), W(pca), W(ansicpg), W(deff), W(uc), W(u),

    DEST(fonttbl), DEST(colortbl), DEST(stylesheet), DEST(listtable), DEST(list), DEST(listlevel),
    DEST(listoverridetable), DEST(listoverride), DEST(lfolevel), DEST(pict), DEST(pn), DEST(shppict),
    DEST(field), DEST(fldrslt), DEST(object), DEST(result), DEST(footnote), DEST(leveltext), DEST(pntxta),
    DEST(pntxtb), DEST(quilloraanchor), DEST(quilloraexpan),
    // Destinations whose content is not text of the document.
    SKIP("info"), SKIP("header"), SKIP("headerl"), SKIP("headerr"), SKIP("headerf"), SKIP("footer"),
    SKIP("footerl"), SKIP("footerr"), SKIP("footerf"), SKIP("ftnsep"), SKIP("ftnsepc"),
    SKIP("ftncn"), SKIP("aftnsep"), SKIP("aftnsepc"), SKIP("aftncn"), SKIP("pntext"),
    SKIP("pnseclvl"), SKIP("listtext"), SKIP("listname"),
    SKIP("levelnumbers"), SKIP("listpicture"), SKIP("nonshppict"), SKIP("fldinst"), SKIP("fldtype"),
    SKIP("shp"), SKIP("shprslt"), SKIP("shpinst"), SKIP("do"), SKIP("objdata"), SKIP("objclass"),
    SKIP("objname"), SKIP("filetbl"), SKIP("revtbl"), SKIP("rsidtbl"), SKIP("xmlnstbl"), SKIP("generator"),
    SKIP("themedata"), SKIP("colorschememapping"), SKIP("latentstyles"), SKIP("datastore"),
    SKIP("comment"), SKIP("annotation"), SKIP("atnid"), SKIP("atnauthor"), SKIP("atndate"),
    SKIP("atnref"), SKIP("bkmkstart"), SKIP("bkmkend"), SKIP("txe"), SKIP("rxe"), SKIP("xe"), SKIP("tc"),
    SKIP("pgdsctbl"), SKIP("template"), SKIP("docvar"), SKIP("userprops"), SKIP("private"),
    SKIP("upr"), SKIP("background"), SKIP("nonesttables"), SKIP("author"), SKIP("title"),
    SKIP("subject"), SKIP("keywords"), SKIP("operator"), SKIP("company"), SKIP("falt"), SKIP("panose"),
    SKIP("blipuid"), SKIP("picprop"), SKIP("fchars"), SKIP("lchars"),
    SKIP("pgptbl"), SKIP("protusertbl"), SKIP("mmathPr"),

    W(plain), W(f), W(fs), W(b), W(i), W(strike), W(striked), W(ul), W(uldb), W(ulnone), W(sub), W(super),
    W(nosupersub), W(up), W(dn), W(cf), W(cb), W(chcbpat), W(highlight), W(rtlch), W(ltrch), W(af), W(afs),
    W(ab), W(ai), W(v), W(chftn), W(ftnalt),
    ALIAS("uld", ulother), ALIAS("uldash", ulother), ALIAS("uldashd", ulother), ALIAS("uldashdd", ulother),
    ALIAS("ulhwave", ulother), ALIAS("ulldash", ulother), ALIAS("ulth", ulother), ALIAS("ulthd", ulother),
    ALIAS("ulthdash", ulother), ALIAS("ulthdashd", ulother), ALIAS("ulthdashdd", ulother),
    ALIAS("ulthldash", ulother), ALIAS("ululdbwave", ulother), ALIAS("ulw", ulother),
    ALIAS("ulwave", ulother),

    W(pard), W(par), W(ql), W(qr), W(qc), W(qj), ALIAS("qd", qj), W(fi), W(li), W(ri), ALIAS("lin", li),
    ALIAS("rin", ri), W(sb), W(sa), W(sl), W(slmult), W(tqr), W(tqc), W(tqdec), W(tldot), W(tlmdot),
    W(tlhyph), W(tleq), W(tlul), W(tlth), W(tx), W(tb), W(s), W(outlinelevel), W(ls), W(ilvl), W(pagebb),

    CHAR("tab", u'\t'), CHAR("line", 0x2028), CHAR("emdash", 0x2014), CHAR("endash", 0x2013),
    CHAR("emspace", 0x2003), CHAR("enspace", 0x2002), CHAR("qmspace", 0x2005), CHAR("bullet", 0x2022),
    CHAR("lquote", 0x2018), CHAR("rquote", 0x2019), CHAR("ldblquote", 0x201C), CHAR("rdblquote", 0x201D),
    CHAR("zwj", 0x200D), CHAR("zwnj", 0x200C), CHAR("zwbo", 0x200B), CHAR("zwnbo", 0xFEFF),
    CHAR("ltrmark", 0x200E), CHAR("rtlmark", 0x200F),
    W(page), W(sect), W(cell), ALIAS("nestcell", cell),

    W(fcharset), W(cpg), W(fprq), W(red), W(green), W(blue), W(cs), W(ds), W(ts), W(listid), W(levelnfc),
    W(levelnfcn), W(levelstartat), W(listoverridestartat),

    W(pngblip), W(jpegblip), W(dibitmap), W(wbitmap), ALIAS("wmetafile", metafile),
    ALIAS("emfblip", metafile), ALIAS("macpict", metafile), ALIAS("pmmetafile", metafile), W(picw),
    W(pich), W(picwgoal), W(pichgoal), W(picscalex), W(picscaley), W(wbmbitspixel), W(wbmwidthbytes),

    W(pnlvlblt), W(pnlvlbody), W(pnlvl), W(pnlvlcont), W(pndec), W(pnlcltr), W(pnucltr), W(pnlcrm),
    W(pnucrm), W(pnstart), ALIAS("pncard", pndec), ALIAS("pnord", pndec), ALIAS("pnordt", pndec),
};

#undef W
#undef ALIAS
#undef DEST
#undef SKIP
#undef CHAR

// Returns the map by reference, so every find shares one copy.
const std::unordered_map<std::string_view, Info> &table()
{
    // A function-local static is initialized exactly once, on the first call, and C++ makes that
    // initialization thread-safe.
    static const std::unordered_map<std::string_view, Info> map = [] {
        std::unordered_map<std::string_view, Info> m;
        for (const Entry &e : kEntries)
            m.emplace(e.name, e.info);
        return m;
    }();
    return map;
}

}

// The returned pointer stays valid for the program's life, since the static map is never changed
// after it is built and its nodes do not move.
const Info *find(QByteArrayView name)
{
    // No listed name is longer than 19 bytes, so anything beyond 32 cannot match and is turned
    // away without hashing.
    if (name.isEmpty() || name.size() > 32)
        return nullptr;
    const auto &map = table();
    // The view is built from data and size, so the name need not be null-terminated.
    const auto it = map.find(std::string_view(name.data(), size_t(name.size())));
    return it == map.end() ? nullptr : &it->second;
}

}
