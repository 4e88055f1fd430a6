/*
 * Holds the fixed table of resource types and finds entries in it by binary search on the id.
 */
#include "CQelBaseResTypes.h"

// Keep ids ascending, or the search misses entries. Ids have gaps, so an index is not an id: 6
// sits at index 5. Change kQelResTypeCount with the table; a count too high would leave zeroed
// entries at the end and break the order.
const CQelResTypeEntry g_aQelResTypes[kQelResTypeCount] = {
    {0, "res"},    {1, "bmp"},    {2, "mve"},    {3, "tga"},    {4, "wav"},    {6, "plt"},    {7, "ini"},
    {8, "mp3"},    {9, "mpg"},    {10, "txt"},   {11, "wma"},   {12, "wmv"},   {13, "xmv"},   {2000, "plh"},
    {2001, "tex"}, {2002, "mdl"}, {2003, "thg"}, {2005, "fnt"}, {2007, "lua"}, {2008, "slt"}, {2009, "jss"},
    {2010, "jcs"}, {2011, "mod"}, {2012, "are"}, {2013, "set"}, {2014, "ifo"}, {2015, "qic"}, {2016, "wok"},
    {2017, "2da"}, {2018, "tlk"}, {2022, "txi"}, {2023, "git"}, {2024, "qti"}, {2025, "uti"}, {2026, "qtc"},
    {2027, "utc"}, {2029, "dlg"}, {2030, "itp"}, {2031, "qtt"}, {2032, "utt"}, {2033, "dds"}, {2034, "qts"},
    {2035, "uts"}, {2036, "ltr"}, {2037, "gff"}, {2038, "fac"}, {2039, "qte"}, {2040, "ute"}, {2041, "qtd"},
    {2042, "utd"}, {2043, "qtp"}, {2044, "utp"}, {2045, "dft"}, {2046, "gic"}, {2047, "gui"}, {2048, "css"},
    {2049, "ccs"}, {2050, "qtm"}, {2051, "utm"}, {2052, "dwk"}, {2053, "pwk"}, {2054, "qtg"}, {2055, "utg"},
    {2056, "jrl"}, {2057, "sav"}, {2058, "utw"}, {2059, "4pc"}, {2060, "ssf"}, {2061, "hak"}, {2062, "vqm"},
    {2063, "bik"}, {3000, "lyt"}, {3001, "vis"}, {3002, "rim"}, {3003, "pth"}, {3004, "lip"}, {3005, "qwm"},
    {3006, "txb"}, {3007, "tpc"}, {3008, "mdx"}, {3009, "rsv"}, {3010, "sig"}, {3011, "xbx"}, {9997, "erf"},
    {9998, "qif"}, {9999, "key"},
};

// For 2009 the first middle is (0 + 85) / 2 = 42, id 2035, so high becomes 41; the next middle is
// 20, which holds 2009. An unknown id narrows the range until low passes high.
int QelResTypeIndex(unsigned short type) {
    int low = 0;
    int high = kQelResTypeCount - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        unsigned short id = g_aQelResTypes[mid].m_nId;
        if (id == type) {
            return mid;
        }
        if (id < type) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return -1;
}

const char* QelResTypeExtension(unsigned short type) {
    int i = QelResTypeIndex(type);
    return i >= 0 ? g_aQelResTypes[i].m_szExtension : "";
}
