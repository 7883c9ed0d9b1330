# Photos picked into a saver kept compressed against the older way into bitmaps, in the same run: 100
# JPEG photos of 4000 x 3000; the saver's bytes, the pick time and the install copy time of each, and
# the JPEG quality against PSNR. ZANTO_BENCH_DIR names a folder with about 4 GB of room (default: the
# temporary folder); the data is made there and deleted at the end.
add_zanto_bench(pick_bench ${CMAKE_CURRENT_LIST_DIR}/PickBench.cpp LIBS zanto_store Qt6::Gui)
