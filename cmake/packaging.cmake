# The Debian package (./build.sh package, or cpack -G DEB in the build folder):
# the install rules staged under /usr, run-time libraries found by dpkg-shlibdeps,
# plus what the program loads or shows without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME quillora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillora developers")
set(CPACK_PACKAGE_CONTACT "The Quillora developers <packages@quillora.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transcription editor for scans, manuscripts and pdf files")
set(CPACK_PACKAGE_DESCRIPTION
"Quillora shows a scanned page, a photograph of a manuscript or a page of a
pdf file beside a rich-text editor, so that what the page says can be typed
while it stays in view. The image moves up at each new line, a highlighter
band marks the line being read, the images of a folder are one key apart,
and an auto-replacement list, quick texts and an autotext with page or folio
numbers make the typing faster. Projects keep their own files, settings and
working time. Texts are saved as RTF.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillora.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded at run time, not linked: Ghostscript's library (pdf pages), the X11
# platform plugin, the TIFF/WebP and SVG image plugins; shown: the sound theme of
# the typing aids and the fonts of new texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgs10, qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, sound-theme-freedesktop, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, qt6-gtk-platformtheme, qt6-translations-l10n")
# Import and export through LibreOffice's converters; scanners through SANE's backends.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer-nogui | libreoffice-writer, libsane1")
include(CPack)
