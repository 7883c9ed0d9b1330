# Converting picked photos into the picture folder against ImageMagick's `convert` doing the same work
# (the same output size, kind and quality, as many at a time as the wizard's workers), in the same
# run: 100 JPEG photos of 4000 x 3000. ZANTO_BENCH_DIR names a folder with about 1 GB of room
# (default: the temporary folder); the data is made there and deleted at the end.
add_zanto_bench(convert_bench ${CMAKE_CURRENT_LIST_DIR}/ConvertBench.cpp LIBS zanto_store Qt6::Gui)
