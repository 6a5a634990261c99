# The Debian package, built by "cpack -G DEB" in a Release build folder (scripts/package.sh).
# The library dependencies are read from the installed programs by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "${TESSALY_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TESSALY_COMPANY_NAME} <${TESSALY_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compute file digests and check them against hash files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gpg checks OpenPGP signatures for GPGME.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gpg")
if(TESSALY_BUILD_APP)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSALY_WEB_PAGE}")
  # Qt finds no window system without its platform plugins, which libqt6gui6 only recommends.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gpg, qt6-qpa-plugins")
  # Opening the readme and web pages; TLS for the update check.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
  # GNOME Files shows "Check with Tessaly" through our nautilus-python extension.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
endif()
# The extended description; CPack puts the summary line above it and indents it.
if(TESSALY_BUILD_APP)
  set(_tessaly_contents "The package holds the desktop program tessaly, which opens hash files from
the file manager, and the command-line program tessaly-cli.")
else()
  set(_tessaly_contents "The package holds the command-line program tessaly-cli.")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessaly computes CRC16, CRC32, HAVAL, MD4, MD5, RIPEMD-128, RIPEMD-160,
SHA-1, SHA-224, SHA-256, SHA-384, SHA-512, SHA3-224, SHA3-256, SHA3-384,
SHA3-512, BLAKE2b, BLAKE2s, BLAKE3, Tiger and XXH128 digests of a file and
compares them with the companion hash files that travel with downloads
(setup.exe.sha256, ...) and with the checksum lists of sha256sum, b2sum,
b3sum, xxh128sum and the like. It writes such hash files and lists and checks
the files listed in VMware OVF manifests (.mf).

${_tessaly_contents}")

include(CPack)
