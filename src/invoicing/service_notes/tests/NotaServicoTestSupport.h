#pragma once

// The registrations a service note needs: an outgoing ("S") and an entry ("E") service operation,
// two services, a cost centre and an account, and the client with a delivery address; the notes
// of earlier tests removed.
#include "../../tests/FaturamentoTestSupport.h"
#include "platform/ui/PageControl.h"

#include <vector>

namespace faturamento_teste {

constexpr int Saida = 7701;   // service rendered: nature "S", type "SE"
constexpr int Entrada = 7702; // service received: nature "E"
constexpr int ServicoA = 7711;
constexpr int ServicoB = 7712;
constexpr int CentroCusto = 7721;
constexpr int Conta = 7722;
constexpr int Carteira = 7731; // collection type "CARTEIRA SERVICOS" (each test file inserts it)

inline void PreparaCadastrosServico(int cliente)
{
    for (const char *sql : {"delete from servplpg", "delete from servi", "delete from serv"})
        ExecutaSQL(QString::fromLatin1(sql));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                              "opnfesp, opnfsit) values (:0, 'SERVICO PRESTADO', 'S', 'SE', 'G', "
                              "'NF', 'A'), (:1, 'SERVICO TOMADO', 'E', 'SE', 'G', 'NF', 'A') on "
                              "conflict do nothing"),
               VarArrayOf({Saida, Entrada}));
    ExecutaSQL(QStringLiteral("insert into proserv (proservcod, proservdes, proservvl) values "
                              "(:0, 'MANUTENCAO', 60), (:1, 'INSTALACAO', 40) on conflict do "
                              "nothing"),
               VarArrayOf({ServicoA, ServicoB}));
    ExecutaSQL(QStringLiteral("insert into centro_custo (cc_id, cc_descricao, cc_nivel) "
                              "values (:0, 'SERVICOS', 1) on conflict do nothing"),
               CentroCusto);
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                              "values (:0, 'RECEITA DE SERVICOS', 'R') on conflict do "
                              "nothing"),
               Conta);
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'N', cliruaent = 'RUA A', "
                              "clibaient = 'CENTRO' where cliparcod = :0"),
               cliente);
}

// The pages holding the control brought forward, outer first, as the user clicks their tabs
// before typing in it.
inline void MostraPaginasDe(QWidget *controle)
{
    std::vector<TTabSheet *> paginas;
    for (QWidget *w = controle; w; w = w->parentWidget())
        if (auto *pagina = qobject_cast<TTabSheet *>(w))
            paginas.push_back(pagina);
    for (auto p = paginas.rbegin(); p != paginas.rend(); ++p)
        (*p)->PageControl()->SetActivePage(*p);
}

} // namespace faturamento_teste
