# Start-up time of the wizard to its start page's finished first drawing against a bare Qt window; needs libXdamage.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(STARTUP_XDAMAGE QUIET IMPORTED_TARGET x11 xdamage)
endif()
add_executable(BareWindow ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
target_link_libraries(BareWindow PRIVATE Qt6::Widgets)
zanto_warnings(BareWindow)
if(STARTUP_XDAMAGE_FOUND)
  add_zanto_bench(StartupBench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS Qt6::Core PkgConfig::STARTUP_XDAMAGE)
  target_compile_definitions(StartupBench PRIVATE ZANTOWIZ_BINARY="$<TARGET_FILE:ZANTOWiz>"
                                                  BARE_WINDOW_BINARY="$<TARGET_FILE:BareWindow>")
  add_dependencies(StartupBench ZANTOWiz BareWindow zanto_data)
endif()
