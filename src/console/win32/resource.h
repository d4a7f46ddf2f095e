// The resources' numbers, shared by the resource script and the program.
#pragma once

#define IDI_DNASAVER 1
#define IDS_DESCRIPTION 1
#define IDD_SETTINGS 100
#define IDC_SHOW 101
#define IDC_TONES 102
