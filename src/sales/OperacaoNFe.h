#pragma once

// True when the fiscal operation issues an NF-e: its status is not "G" (management only), its
// species is "NF" and the current company uses NF-e (conf_usa_nfe 'S'). Database errors reach
// the caller.
bool OperacaoEmiteNFe(int operacao);
