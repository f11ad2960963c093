# valgrind memcheck as the suite runs it; source this file. Sets memcheck, the command to
# put before a program: any error or definite leak not named in memcheck.supp fails it
# with status 9. softpipe rasterises without a JIT, so memcheck sees only ordinary code.
export GALLIUM_DRIVER=softpipe
memcheck=(valgrind --error-exitcode=9 --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --num-callers=30
  --suppressions="$(dirname "${BASH_SOURCE[0]}")/memcheck.supp")
