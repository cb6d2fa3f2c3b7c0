#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TCriadorLookup;
class TEdit;
class TLabel;
class TSpeedButton;

// "Copiar Permissões": copies the screen rights of another user into the destination user set
// by the caller, adding to or replacing the destination's. Closes with Yes after a copy; Esc
// closes it. The destination user cannot be chosen as the source.
class TFormUsrCopiarPermissoes : public TForm
{
    Q_OBJECT
public:
    explicit TFormUsrCopiarPermissoes(QWidget *parent = nullptr);

    TLabel *LabelDestino;
    TEdit *EditDestino;
    TLabel *LabelOrigem;
    TEdit *EditUsuCod; // source user id
    TSpeedButton *bbUsu;
    TEdit *EditUsuDes;   // source name
    TEdit *EditUsuLogin; // source login (hidden)
    TBitBtn *btnAdicionar;
    TBitBtn *btnSubstituir;

    void DefineDestino(int codigoFuncionario, const QString &login, const QString &nome);
    int CodigoFuncionarioDestino() const { return funcionarioDestino_; }
    QString LoginDestino() const { return loginDestino_; }

    // Lookup statements of the source user: users other than the destination's employee.
    void SQLUsuario(QObject *sender, int tipo, QString &sql);

    void btnAdicionarClick(QObject *sender);
    void btnSubstituirClick(QObject *sender);

private:
    void Copia(bool adicionar);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

    TCriadorLookup *lookup_ = nullptr;
    int funcionarioDestino_ = 0;
    QString loginDestino_;
    QString nomeDestino_;
};
