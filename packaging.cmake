# What `make install` and the Debian package put where: the program, its menu
# entry and icon, the AppStream data, the manual pages and the licence.

install(TARGETS pernora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program, as Debian ships it, also lacks the .comment section
# (the compiler's version), which strip itself keeps.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pernora\"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR \"objcopy could not remove the .comment section of pernora\")
        endif()
    endif()")
install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pernora)
install(FILES data/pernora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.pernora.Pernora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/pernora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48x48 256x256)
    install(FILES data/icons/${size}/pernora.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# Manual pages and the changelog go compressed, without a time stamp, as Debian wants them.
function(pernora_gzip source output)
    add_custom_command(OUTPUT ${output}
                       COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${output}
                       DEPENDS ${source} VERBATIM)
endfunction()
pernora_gzip(data/man/pernora.1 ${CMAKE_BINARY_DIR}/man/pernora.1.gz)
pernora_gzip(data/man/ja/pernora.1 ${CMAKE_BINARY_DIR}/man/ja/pernora.1.gz)
pernora_gzip(data/debian/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man/ja)
add_custom_target(compressed_docs ALL DEPENDS
    ${CMAKE_BINARY_DIR}/man/pernora.1.gz ${CMAKE_BINARY_DIR}/man/ja/pernora.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/pernora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/ja/pernora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES data/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pernora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# dpkg-shlibdeps names the libraries as the release the package is built on
# has them (libqt5widgets5 on Debian 12, libqt5widgets5t64 on 13), so the
# version names that release: 1.0~deb12, 1.0~deb13, or the codename for
# testing, which has no version number yet.
function(pernora_release_suffix result)
    set(suffix "")
    if(EXISTS /etc/os-release)
        file(STRINGS /etc/os-release lines REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
        foreach(line ${lines})
            string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${line}")
            list(GET pair 0 key)
            list(GET pair 1 os_${key})
        endforeach()
        if(os_ID STREQUAL debian AND os_VERSION_ID)
            set(suffix "~deb${os_VERSION_ID}")
        elseif(os_ID STREQUAL debian AND os_VERSION_CODENAME)
            set(suffix "~${os_VERSION_CODENAME}")
        elseif(os_ID)
            set(suffix "~${os_ID}${os_VERSION_ID}")
        endif()
    endif()
    set(${result} "${suffix}" PARENT_SCOPE)
endfunction()
pernora_release_suffix(release_suffix)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION}${release_suffix})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The pernora developers <pernora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert text files of many encodings to UTF-8 copies")
set(CPACK_PACKAGE_DESCRIPTION "\
ペルノラ (pernora) is a small desktop tool with a Japanese window. Drop text
files onto it from a file manager and press the button: for each file the
character encoding is detected (uchardet), the text decoded, and a UTF-8 copy
written beside it under the name 「変換後-…」.

It reads Shift_JIS (code page 932), EUC-JP, ISO-2022-JP, UTF-16 and UTF-32,
the Chinese and Korean encodings and the Windows and ISO code pages. Inputs
are never changed, nothing is ever overwritten, and bytes that cannot be read
become U+FFFD.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/pernora/pernora)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic, qttranslations5-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS qtwayland5)
include(CPack)
