#pragma once
/* The picture writer the suite installs as "NVBmpToFile.dll" in the client folder's C_NVBIN
 * folder: it turns a page bitmap into a JPG or GIF file. The caller keeps the pixels; the
 * writer only reads them, through the plain description below (layout: docs/picture-writer.md).
 *
 *   NVBitmap bitmap = {sizeof(NVBitmap), width, height, 16, stride, 200, bits, stride * height};
 *   char name[NVBMP_NAME_SIZE] = "/tmp/QCPR31_20240301_1";
 *   if (BMPToFile(&bitmap, NVBMP_KIND_GIF, name, sizeof name) == NVBMP_OK) ... name ends ".gif"
 */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Rows top-down, Stride bytes apart; pixels little-endian as the platform's bitmaps keep them:
 *   15  16-bit word x rrrrr ggggg bbbbb (blue in the low bits); the platform's pf15bit, whose
 *       BitsPerPixel() answers 16, so pass 15 by its pixel format
 *   16  16-bit word rrrrr gggggg bbbbb
 *   24  3 bytes: blue, green, red
 *   32  4 bytes: blue, green, red, unused
 * Sizes are 1..65500 pixels (the largest a JPG can hold). BitsSize bounds every read: it must
 * cover Stride * (Height - 1) plus one row's pixel bytes. */
typedef struct NVBitmap {
  int StructSize; /* sizeof(NVBitmap); a layout of another size is refused */
  int Width;
  int Height;
  int BitsPerPixel; /* 15, 16, 24 or 32 */
  int Stride;       /* bytes from the start of one row to the next */
  int Dpi;          /* the resolution the page was drawn at, written into the file; 0 = 96 */
  const unsigned char* Bits; /* the top row */
  size_t BitsSize;           /* bytes readable from Bits */
} NVBitmap;

enum {
  NVBMP_KIND_JPG = 1,
  NVBMP_KIND_GIF = 2,
  NVBMP_NAME_SIZE = 256 /* the name buffer the module passes */
};

/* Results of BMPToFile; only NVBMP_OK writes a file. */
enum {
  NVBMP_OK = 0,
  NVBMP_ERR_ARGUMENT = 1, /* no bitmap or name, or the name is not terminated within its size */
  NVBMP_ERR_KIND = 2,     /* a kind other than JPG or GIF */
  NVBMP_ERR_BITMAP = 3,   /* a layout the description above does not allow */
  NVBMP_ERR_NAME = 4,     /* the name and its extension do not fit the buffer */
  NVBMP_ERR_WRITE = 5     /* the file could not be written (folder missing, no room, no memory) */
};

/* Writes the bitmap to name + ".jpg" (kind 1) or name + ".gif" (kind 2) and leaves the
 * completed name in the buffer. On failure the buffer is unchanged and no file is left. */
int BMPToFile(const NVBitmap* bitmap, int kind, char* name, int nameSize);

#ifdef __cplusplus
}
#endif
