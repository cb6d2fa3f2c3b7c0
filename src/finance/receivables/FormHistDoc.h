#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSource;
class TDBGrid;
class TGroupBox;
class TQuery;
class TToolBar;
class TToolButton;

// "Histórico do Documento": how a financial document came to be what it is, in the current
// company — the titles it belongs to ("Perspectiva (Notas)"), the moments at which their
// documents changed status ("Etapas") and, for the moment chosen, the documents before
// ("Antes") and after ("Depois"). A moment at which two or more documents changed is a
// renegotiation: "Antes" the renegotiated ("RN") documents, "Depois" the others. Only reads.
// Opened by core's MostraHistoricoDocumento (AbreHistoricoDocumento).
class TFormHistDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormHistDoc(QWidget *parent = nullptr);
    ~TFormHistDoc() override;

    int CodigoDocumento = 0;

    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TGroupBox *GroupBoxNotas, *GroupBoxEtapas, *GroupBoxAntes, *GroupBoxDepois;
    TQuery *QNotas, *QEtapas, *QAntes, *QDepois;
    TDataSource *DsNotas, *DsEtapas, *DsAntes, *DsDepois;
    TDBGrid *DBGridNotas, *DBGridEtapas, *DBGridAntes, *DBGridDepois;

    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void QNotasAfterScroll();
    void QEtapasAfterScroll();

private:
    void MontaTela();
};

extern QPointer<TFormHistDoc> FormHistDoc;

// The history screen of the document (a screen already open shows the new document).
void AbreHistoricoDocumento(int codigoDocumento);
