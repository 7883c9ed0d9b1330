# The order page's list of 1,000 pictures: each way of moving pictures, answered (the view repainted)
# within 50 ms.
add_zanto_bench(order_bench ${CMAKE_CURRENT_LIST_DIR}/OrderBench.cpp LIBS zanto_pages)
