# The saver engine: transition frames at 1920 x 1080, picture reading, idle processor time, and the
# peak memory of a 1,000-picture show.
add_zanto_bench(engine_bench ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp LIBS zanto_engine Qt6::Test)
