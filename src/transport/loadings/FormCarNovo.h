#pragma once

#include "core/forms/FormBase.h"
#include "transport/loadings/ServicoMontagemCarregamento.h"

class TBitBtn;
class TEdit;
class TSpeedButton;

// "Filtro": what a new loading by orders lists, asked before it starts. Four code edits, each
// with its list (several codes may be chosen: the edit then reads "VÁRIOS" and its description
// keeps the list) — companies, sales representatives, client groups and fiscal operations; an
// empty edit keeps every order. "&Selecionar" closes with OK.
class TFormCarNovo : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCarNovo(QWidget *parent = nullptr);
    ~TFormCarNovo() override;

    TEdit *EditEmpCod;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TEdit *EditVenCod;
    TSpeedButton *bbVen;
    TEdit *EditVenDes;
    TEdit *EditCgCod;
    TSpeedButton *bbCg;
    TEdit *EditCgDes;
    TEdit *EditOpnfCod;
    TSpeedButton *bbOpnf;
    TEdit *EditOpnfDes;
    TBitBtn *bbSelecionar;

    // The four lists as chosen (each empty when its edit is).
    TFiltroMontagem Filtro() const;

    void bbSelecionarClick(QObject *sender);
    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
};
