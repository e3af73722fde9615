#include "ui/main/Program.h"

int main(int argc, char* argv[])
{
    return snv::runSonivel(argc, argv);
}
