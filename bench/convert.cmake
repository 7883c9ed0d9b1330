# Converting picked photos into bitmaps against ImageMagick's `convert` of the same files to BMP3, in
# the same run: 100 JPEG photos of 4000 x 3000. ZANTO_BENCH_DIR names a folder with about 4 GB of
# room (default: the temporary folder); the data is made there and deleted at the end.
add_zanto_bench(convert_bench ${CMAKE_CURRENT_LIST_DIR}/ConvertBench.cpp LIBS zanto_store Qt6::Gui)
