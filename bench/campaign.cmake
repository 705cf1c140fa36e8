# The campaign benchmark drives the headless runner in-process with its play bot.
target_link_libraries(bench_campaign PRIVATE knit_app)
