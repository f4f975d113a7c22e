/* A C program that does nothing: what starting any process costs here
 * (loading the C library and binding its calls), beside vandrel --version. */
int main(void) { return 0; }
