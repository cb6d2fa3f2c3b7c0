#pragma once

// The reference tables the proposal's calculations read, for the tests: a freight zone of the
// foreign supplier with overlapping bands (0 to 100 at 50 and at 70, an empty band, 100 to 500
// at 120), a zone without bands, the SISCOMEX fees of one and two additions, storage rows of
// periods 1 and 2, a fixed-cost type, the company's NIMB values, and Produto2's packaging of
// 2 kg and 50000 cm³ (the other products weigh 1 kg).
#include "receiving/imports/tests/ImportacaoTestSupport.h"

namespace importacao_teste {

constexpr int ZonaProposta = 7193, ZonaSemFaixa = 7194;
constexpr int TopArmazenagem = 7191, TopArmazenagem2 = 7192, TopCustoFixo = 7193,
              TopNimbMensal = 7194;

inline void DadosReferenciaProposta()
{
    for (const char *sql :
         {"insert into zona (zonacod, zonades) values (7193, 'ZONA 3 TESTE'), (7194, 'ZONA SEM "
          "FAIXA') on conflict do nothing",
          "delete from zona_frete where zona_fretezonacod in (7193, 7194)",
          "insert into zona_frete values (7193, 1, 0, 100, 50), (7193, 2, 0, 100, 70), (7193, 3, "
          "0, 100, 0), (7193, 4, 100.0001, 500, 120)",
          "update forn set fornzonacod = 7193 where forparcod = 7101",
          "update forn set fornzonacod = null where forparcod = 7102", "delete from siscomex",
          "insert into siscomex values (1, 214.50), (2, 1285), (11, 9)",
          "delete from piod where piodtopcod between 7191 and 7194",
          "delete from pitop where pitopcod between 7191 and 7194",
          "insert into pitop values (7191, 'ARMAZENAGEM 1', 'ARMAZENAGEM', 10, 0.5, 80, 1), "
          "(7192, 'ARMAZENAGEM 2', 'ARMAZENAGEM', 12, 0.5, 0, 2), (7193, 'CUSTO FIXO', "
          "'CUSTO_FIXO', null, null, null, null), (7194, 'NIMB MENSAL', 'TAXA_NIMB_MEN', null, "
          "null, null, null)",
          "update emp set empvlnimb = 100, empvlnimbmax = 455, empvlestproxtrimestre = 2000, "
          "empvlcustofixomensal = 9000 where empparcod = 5001",
          "update uve_base set uvepesobruto = 1 where uveprocod in (7111, 7113)",
          // 0,5 m × 0,1 m × 1 m: 50000 cm³
          "update uve_base set uvepesobruto = 2, uvelargura = 0.5, uvealtura = 0.1, "
          "uveprofundidade = 1 where uveprocod = 7112"})
        ExecutaSQL(QString::fromLatin1(sql));
}

} // namespace importacao_teste
