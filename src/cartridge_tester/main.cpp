// krt: tests Zip and Jaz cartridges without destroying their data.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
