// The StandardEncoding of the Type 1 font format: glyph names with their
// leading "/", "-" for codes without a character.
#include "geometry/fonts/standard_encoding.h"

namespace vorlan {

// clang-format off
const char* const kStandardEncoding[256] = {
    /*   0 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /*   8 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /*  16 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /*  24 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /*  32 */ "/space", "/exclam", "/quotedbl", "/numbersign", "/dollar", "/percent", "/ampersand",
               "/quoteright",
    /*  40 */ "/parenleft", "/parenright", "/asterisk", "/plus", "/comma", "/hyphen", "/period",
               "/slash",
    /*  48 */ "/zero", "/one", "/two", "/three", "/four", "/five", "/six", "/seven",
    /*  56 */ "/eight", "/nine", "/colon", "/semicolon", "/less", "/equal", "/greater", "/question",
    /*  64 */ "/at", "/A", "/B", "/C", "/D", "/E", "/F", "/G",
    /*  72 */ "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    /*  80 */ "/P", "/Q", "/R", "/S", "/T", "/U", "/V", "/W",
    /*  88 */ "/X", "/Y", "/Z", "/bracketleft", "/backslash", "/bracketright", "/asciicircum",
               "/underscore",
    /*  96 */ "/quoteleft", "/a", "/b", "/c", "/d", "/e", "/f", "/g",
    /* 104 */ "/h", "/i", "/j", "/k", "/l", "/m", "/n", "/o",
    /* 112 */ "/p", "/q", "/r", "/s", "/t", "/u", "/v", "/w",
    /* 120 */ "/x", "/y", "/z", "/braceleft", "/bar", "/braceright", "/asciitilde", "-",
    /* 128 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /* 136 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /* 144 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /* 152 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /* 160 */ "-", "/exclamdown", "/cent", "/sterling", "/fraction", "/yen", "/florin", "/section",
    /* 168 */ "/currency", "/quotesingle", "/quotedblleft", "/guillemotleft", "/guilsinglleft",
               "/guilsinglright", "/fi", "/fl",
    /* 176 */ "-", "/endash", "/dagger", "/daggerdbl", "/periodcentered", "-", "/paragraph",
               "/bullet",
    /* 184 */ "/quotesinglbase", "/quotedblbase", "/quotedblright", "/guillemotright", "/ellipsis",
               "/perthousand", "-", "/questiondown",
    /* 192 */ "-", "/grave", "/acute", "/circumflex", "/tilde", "/macron", "/breve", "/dotaccent",
    /* 200 */ "/dieresis", "-", "/ring", "/cedilla", "-", "/hungarumlaut", "/ogonek", "/caron",
    /* 208 */ "/emdash", "-", "-", "-", "-", "-", "-", "-",
    /* 216 */ "-", "-", "-", "-", "-", "-", "-", "-",
    /* 224 */ "-", "/AE", "-", "/ordfeminine", "-", "-", "-", "-",
    /* 232 */ "/Lslash", "/Oslash", "/OE", "/ordmasculine", "-", "-", "-", "-",
    /* 240 */ "-", "/ae", "-", "-", "-", "/dotlessi", "-", "-",
    /* 248 */ "/lslash", "/oslash", "/oe", "/germandbls", "-", "-", "-", "-",
};
// clang-format on

}  // namespace vorlan
