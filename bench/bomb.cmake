# Picture bombs refused by the pick, the preview and the engine: time and memory of each, and how
# soon a stop ends a decoding.
add_zanto_bench(bomb_bench ${CMAKE_CURRENT_LIST_DIR}/PictureBombBench.cpp LIBS zanto_engine Qt6::Gui PkgConfig::LIBHEIF)
target_include_directories(bomb_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
