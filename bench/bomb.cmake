# Picture bombs refused by the conversion, the preview and the engine: time and memory of each.
add_zanto_bench(bomb_bench ${CMAKE_CURRENT_LIST_DIR}/PictureBombBench.cpp LIBS zanto_engine Qt6::Gui)
target_include_directories(bomb_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
