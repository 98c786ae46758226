/* file_holder PATH [read]: holds PATH open as a Windows program that does not share it would (a PDF viewer,
 * an editor): without sharing, or sharing reading alone with "read". Writes "held" once it holds the file,
 * then keeps it until it is ended, or for a minute. Exit 2 when the file cannot be held. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const DWORD share = argc > 2 && wcscmp(argv[2], L"read") == 0 ? FILE_SHARE_READ : 0;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "cannot hold the file: %lu\n", GetLastError());
    return 2;
  }
  printf("held\n");
  fflush(stdout);
  Sleep(60000);
  CloseHandle(file);
  return 0;
}
