# Start-up time of the wizard against a bare Qt window.
add_executable(BareWindow ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
target_link_libraries(BareWindow PRIVATE zanto_platform Qt6::Widgets)
add_zanto_bench(StartupBench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS zanto_platform Qt6::Core)
target_compile_definitions(StartupBench PRIVATE ZANTOWIZ_BINARY="$<TARGET_FILE:ZANTOWiz>"
                                                BARE_WINDOW_BINARY="$<TARGET_FILE:BareWindow>")
add_dependencies(StartupBench ZANTOWiz BareWindow)
