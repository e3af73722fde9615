#include "core/LabelledFreq.h"

namespace snv {

const std::array<TLabelledFreq, 21> labelledFreqs = {{
    {1, "1Hz"},         {2, "2Hz"},         {4, "4Hz"},          {8, "8Hz"},
    {16, "16Hz"},       {31.5, "31.5Hz"},   {63, "63Hz"},        {125, "125Hz"},
    {250, "250Hz"},     {500, "500Hz"},     {1000, "1kHz"},      {2000, "2kHz"},
    {4000, "4kHz"},     {8000, "8kHz"},     {16000, "16kHz"},    {31500, "31.5kHz"},
    {63000, "63kHz"},   {125000, "125kHz"}, {250000, "250kHz"},  {500000, "500kHz"},
    {1000000, "1MHz"},
}};

} // namespace snv
