# The Debian package (scripts/package.sh runs cpack -G DEB). Installed, the program keeps its
# working files per user under $XDG_DATA_HOME/varnok, made from <prefix>/share/varnok on the
# first start; nothing of the user's lives under the prefix.
include(GNUInstallDirs)

install(TARGETS varnok vn_accountset_service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VN_RUNTIME_DIR}/data/vnSale.FDB ${VN_RUNTIME_DIR}/data/MUTILDB.FDB
        DESTINATION ${CMAKE_INSTALL_DATADIR}/varnok/data)
install(DIRECTORY ${VN_RUNTIME_DIR}/Excel/ DESTINATION ${CMAKE_INSTALL_DATADIR}/varnok/Excel
        FILES_MATCHING PATTERN "*.xls")
install(FILES packaging/varnok.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/icons/varnok.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES packaging/varnok-accountset.service DESTINATION lib/systemd/system)
install(FILES packaging/accountset-service.conf DESTINATION /etc/varnok)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Varnok developers <varnok@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stock-in and stock-out management for shops and warehouses (出入库管理)")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Products, trading units, employees and warehouses; stock-in and stock-out bills that\n"
    "post to stock when approved, at moving-average cost; stock, ledgers, receivables and\n"
    "payables, profit and period reports; print templates, barcode labels, spreadsheet\n"
    "import and export; operators with rights; backup and restore. Works alone on an\n"
    "embedded database or with several workstations on one Firebird server.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Shared libraries found by dpkg-shlibdeps; besides them what is loaded at run time: the Qt
# database driver, SVG icons, the platform plugins, the embedded database engine, the Chinese
# fonts and Qt's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, libqt6svg6, qt6-qpa-plugins, firebird3.0-server-core, fonts-noto-cjk, fonts-droid-fallback, qt6-translations-l10n, hicolor-icon-theme")
# The account-set service runs beside a Firebird server, whose package makes its user.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/../packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
