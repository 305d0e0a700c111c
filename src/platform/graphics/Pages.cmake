# Rendered pages: display lists, fonts, metafiles, the Cairo/Pango rasteriser and printers.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangofc fontconfig cairo-pdf)
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz harfbuzz-subset zlib)
find_package(Cups REQUIRED)

qc_add_library(nv_pages
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaintTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Metafile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Printers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfFonts.cpp
  DEPS
    nv_core
    nv_graphics
    PkgConfig::PANGOCAIRO
  PRIVATE_DEPS
    Cups::Cups
    PkgConfig::HARFBUZZ_SUBSET
)
# Tests and headless runs find the pinned font set-up in the source tree.
target_compile_definitions(nv_pages PRIVATE
  NV_SOURCE_FONTS_CONF="${PROJECT_SOURCE_DIR}/data/fonts/fonts.conf")
