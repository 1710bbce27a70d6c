/* json-floor: the least work writing the JSON of floppex-cli dump --json can take, as a
 * yardstick. It reads the catalogue from a flat file (make_bench_files flat BOX OUT) into
 * memory in one read, then writes the same bytes as the dump: texts converted from
 * Windows-1252 to UTF-8 and escaped, numbers in decimal, through a 64 KB buffer.
 *
 *   json-floor FLAT [FORMAT]     (FORMAT: the box's format name, default "current")
 *
 * The flat file, little-endian: u32 disks; per disk three texts (title, comment, icon),
 * i32 free, u32 entry date, u32 update date, u32 files, per file u8 attribute, u32 date,
 * i32 size, u8 depth, i16 directory, i16 comment, a text (name); u32 comments, texts;
 * u32 directories, texts. A text is a u8 length and its bytes.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char out[1 << 16];
static size_t used;

static void flush(void) {
    fwrite(out, 1, used, stdout);
    used = 0;
}
static void room(size_t n) {
    if (used + n > sizeof out) flush();
}
static void put(const char* s, size_t n) {
    room(n);
    memcpy(out + used, s, n);
    used += n;
}
static void PUT(const char* s) {
    put(s, strlen(s));
}

/* UTF-8 of Windows-1252 0x80..0x9F (the five undefined ones as U+FFFD). */
static const unsigned kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

static void text(const unsigned char* s, size_t n) {
    room(2 + 6 * n);
    char* p = out + used;
    *p++ = '"';
    for (size_t i = 0; i < n; ++i) {
        unsigned c = s[i];
        if (c >= 0x80) {
            unsigned u = c < 0xA0 ? kHigh[c - 0x80] : c;
            if (u < 0x800) {
                *p++ = (char)(0xC0 | (u >> 6));
                *p++ = (char)(0x80 | (u & 0x3F));
            } else {
                *p++ = (char)(0xE0 | (u >> 12));
                *p++ = (char)(0x80 | ((u >> 6) & 0x3F));
                *p++ = (char)(0x80 | (u & 0x3F));
            }
        } else if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = (char)c;
        } else if (c < 0x20) {
            const char* two = c == '\b' ? "b" : c == '\f' ? "f" : c == '\n' ? "n" : c == '\r' ? "r"
                              : c == '\t' ? "t" : NULL;
            if (two) {
                *p++ = '\\';
                *p++ = two[0];
            } else {
                p += sprintf(p, "\\u%04x", c);
            }
        } else {
            *p++ = (char)c;
        }
    }
    *p++ = '"';
    used = (size_t)(p - out);
}

static void number(long long v) {
    char d[24];
    int n = 0;
    unsigned long long u = v < 0 ? (unsigned long long)-v : (unsigned long long)v;
    do {
        d[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    room(24);
    if (v < 0) out[used++] = '-';
    while (n) out[used++] = d[--n];
}

static const unsigned char* at;
static const unsigned char* end;

static void need(size_t n) {
    if ((size_t)(end - at) < n) {
        fprintf(stderr, "json-floor: the flat file ends early\n");
        exit(1);
    }
}
static uint32_t u32(void) {
    need(4);
    uint32_t v = (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
    at += 4;
    return v;
}
static int16_t i16(void) {
    need(2);
    int16_t v = (int16_t)(at[0] | at[1] << 8);
    at += 2;
    return v;
}
static unsigned u8(void) {
    need(1);
    return *at++;
}
static void textField(void) {
    size_t n = u8();
    need(n);
    text(at, n);
    at += n;
}

static void textList(const char* key, size_t keyLength) {
    uint32_t n = u32();
    put(key, keyLength);
    if (n == 0) {
        PUT("[]");
        return;
    }
    PUT("[");
    for (uint32_t i = 0; i < n; ++i) {
        PUT(i ? ",\n        " : "\n        ");
        textField();
    }
    PUT("\n      ]");
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: json-floor FLAT [FORMAT]\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc((size_t)size + 1);
    if (!data || fread(data, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);
    at = data;
    end = data + size;

    const char* format = argc > 2 ? argv[2] : "current";
    PUT("{\n  \"format\": ");
    text((const unsigned char*)format, strlen(format));
    PUT(",\n  \"disks\": ");
    uint32_t disks = u32();
    PUT(disks ? "[" : "[]");
    for (uint32_t d = 0; d < disks; ++d) {
        PUT(d ? ",\n    {\n      \"title\": " : "\n    {\n      \"title\": ");
        textField();
        PUT(",\n      \"comment\": ");
        textField();
        PUT(",\n      \"icon\": ");
        textField();
        PUT(",\n      \"free\": ");
        number((int32_t)u32());
        PUT(",\n      \"entry\": ");
        number(u32());
        PUT(",\n      \"update\": ");
        number(u32());
        PUT(",\n      \"files\": ");
        uint32_t files = u32();
        PUT(files ? "[" : "[]");
        for (uint32_t i = 0; i < files; ++i) {
            unsigned attribute = u8();
            uint32_t date = u32();
            int32_t fileSize = (int32_t)u32();
            unsigned depth = u8();
            int dir = i16(), comment = i16();
            PUT(i ? ",\n        {\n          \"name\": " : "\n        {\n          \"name\": ");
            textField();
            PUT(",\n          \"attr\": ");
            number(attribute);
            PUT(",\n          \"datetime\": ");
            number(date);
            PUT(",\n          \"size\": ");
            number(fileSize);
            PUT(",\n          \"depth\": ");
            number(depth);
            PUT(",\n          \"dir\": ");
            number(dir);
            PUT(",\n          \"comment\": ");
            number(comment);
            PUT("\n        }");
        }
        if (files) PUT("\n      ]");
        textList(",\n      \"comments\": ", sizeof ",\n      \"comments\": " - 1);
        textList(",\n      \"dirs\": ", sizeof ",\n      \"dirs\": " - 1);
        PUT("\n    }");
    }
    if (disks) PUT("\n  ]");
    PUT("\n}\n");
    flush();
    free(data);
    return 0;
}
