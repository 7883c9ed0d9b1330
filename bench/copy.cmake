# The copy engine against `cp -r` followed by `sync` on the same files in the same run: many small
# files and a few large ones, copied to a fixed drive, each way ending with the files on the disk. ZANTO_BENCH_DIR names a folder on a disk with room (default:
# the temporary folder); the data is made there and deleted at the end.
add_zanto_bench(copy_bench ${CMAKE_CURRENT_LIST_DIR}/CopyBench.cpp LIBS zanto_store zanto_platform Qt6::Core)
