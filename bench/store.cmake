add_zanto_bench(store_bench ${CMAKE_CURRENT_SOURCE_DIR}/StoreBench.cpp LIBS zanto_store Qt6::Core)
