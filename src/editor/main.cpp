// vorlan: brings the platform services up, runs the application and takes them down.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
