#pragma once

#include "core/printing/DMImpressao.h"

#include <QObject>
#include <QPointer>

class TDataSource;
class TQuery;

// The report data module of the titles, created at start-up (seventh of the shared modules)
// and reached through DMCPRRel. It holds no code of its own: its screens write and open the
// statements.
//   QRes (DsRes): the summary of the title screens' page "Resumo de Títulos" (receivables and
//     payables), written by the summary for its grouping.
//   QueyDocAb (dsDocAb): open documents with their partner, collection type, municipality,
//     account, cost centre, route, bank, representative and the client's credit; the design
//     statement returns no row ("limit 0"), the list screens write their own.
//   QueryDocQui (dsDocQui): settled documents with their partner, collection type and
//     municipality, "montante" (value plus interest minus discount), "atraso" (f_atraso) and
//     "valor_final" (f_calc_juros up to the payment day), the settlement's and effectivation's
//     owners; the finance report screen opens a document's history from its current doccod.
// None of them is edited.
class TDMCPRRel : public QObject
{
    Q_OBJECT
public:
    explicit TDMCPRRel(QObject *owner = nullptr);
    ~TDMCPRRel() override;

    TQuery *QRes;
    TDataSource *DsRes;
    TQuery *QueyDocAb;
    TDataSource *dsDocAb;
    TQuery *QueryDocQui;
    TDataSource *dsDocQui;

    // The dataset connections of the document lists' printouts, by name: RvQCPR and RvQCPRPG
    // (TDMFin's title and instalments), RvQRateio (TDMFin's split), RvQueryDocQui and
    // RvQueryDocAb (the two lists above).
    TDataSetsRave ConexoesRave() const;
};

extern QPointer<TDMCPRRel> DMCPRRel;

// The module, created (owned by the application) when start-up has not made it yet.
TDMCPRRel *ObtemDMCPRRel();

// Registers the module's factory with the start-up list ("TDMCPRRel").
void RegistrarDataModulesContasReceber();
