// Sanitizer builds only: the options every test runs with, read by the sanitizers at start-up.
// Environment variables still override them, for a run by hand.
extern "C" const char* __asan_default_options()
{
	// A test may ask for more memory than there is, to see the refusal: the allocation fails
	// instead of ending the process.
	return "detect_leaks=1:allocator_may_return_null=1";
}

extern "C" const char* __ubsan_default_options()
{
	return "halt_on_error=1:print_stacktrace=1";
}

extern "C" const char* __lsan_default_options()
{
	return "suppressions=" RYNO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
