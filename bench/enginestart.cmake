# The saver engine's start to its first frame for 100, 1,000 and 10,000 sequences.
add_zanto_bench(engine_start_bench ${CMAKE_CURRENT_LIST_DIR}/EngineStartBench.cpp LIBS zanto_engine)
