import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Pages.Auth

// The sign-in page ("/auth"): a password, an SMS code or a quick-login code,
// registration and the password reset, in one card. A signed-in user who
// comes here goes to the profile instead.
Rectangle {
    id: page

    readonly property AuthPageState auth: AuthPageState {}
    readonly property int mode: auth.mode

    color: Theme.colors.background

    // After the first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            page.auth.leaveIfSignedIn()
            page.nameTabs(tabs)
        }
    }

    // The tabs by their mode ("authTab0": the SMS code), for start-up clicks.
    function nameTabs(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            const segment = child as SegmentButton
            if (!segment) {
                nameTabs(child)
                continue
            }
            for (let j = 0; j < tabs.items.length; ++j)
                if (tabs.items[j].label === segment.label)
                    segment.objectName = "authTab" + tabs.items[j].value
        }
    }

    // A faint red glow from the top centre.
    Rectangle {
        width: Math.min(page.width, 900)
        height: 420
        x: (page.width - width) / 2
        y: -220
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.3; color: Qt.rgba(0.98, 0.23, 0.23, 0.10) }
            GradientStop { position: 1.0; color: Qt.rgba(0.98, 0.23, 0.23, 0) }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: AppScrollBar {}
        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true

        WheelStep {
            target: scroll
        }
        // What Tab reaches in the card comes into view.
        FocusReveal {
            target: scroll
        }

        Rectangle {
            id: card
            objectName: "authCard"
            width: Math.min(page.mode === AuthPageState.Register ? 560 : 440, scroll.width - 32)
            height: column.implicitHeight + 56
            x: (scroll.width - width) / 2
            y: Math.max(32, (scroll.height - height) / 2)
            color: Theme.colors.surface
            radius: 16
            border.width: 1
            border.color: Theme.colors.border

            Column {
                id: column
                x: 28
                y: 28
                width: parent.width - 56
                spacing: 16

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 48
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/Velmora/Ui/assets/img/logo.png"
                }

                Text {
                    objectName: "authTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Rtl.text(page.auth.title)
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.colors.text
                }

                Segmented {
                    id: tabs
                    objectName: "authTabs"
                    visible: page.auth.showTabs
                    width: parent.width
                    expand: true
                    items: [
                        { label: "رمز عبور", value: AuthPageState.Password },
                        { label: "کد پیامکی", value: AuthPageState.Otp },
                        { label: "ورود سریع", value: AuthPageState.Quick }
                    ]
                    value: page.mode
                    onChanged: (value) => page.auth.switchMode(value)
                }

                // The phone step of the SMS sign-in and of the reset.
                Column {
                    id: phoneStep
                    readonly property bool reset: page.mode === AuthPageState.Reset
                    readonly property int action: reset ? AuthPageState.StartReset : AuthPageState.SendLoginCode
                    visible: (page.mode === AuthPageState.Otp || reset) && !page.auth.codeSent
                    width: parent.width
                    spacing: 4

                    function focusBox() {
                        if (visible)
                            phoneBox.forceFocus()
                    }
                    onVisibleChanged: focusBox()

                    LabeledField {
                        width: parent.width
                        label: phoneStep.reset ? "شماره موبایل یا ایمیل" : "شماره موبایل"
                        TextBox {
                            id: phoneBox
                            objectName: "authPhone"
                            hint: phoneStep.reset ? "شماره موبایل یا ایمیل" : "09123456789"
                            ltr: true
                            text: page.auth.phoneText
                            onEdited: (value) => page.auth.phoneText = value
                            onSubmitted: page.auth.start(phoneStep.action)
                        }
                    }
                    Btn {
                        objectName: "authPhoneSubmit"
                        width: parent.width
                        label: phoneStep.reset ? "ادامه" : "دریافت کد ورود"
                        loading: page.auth.busy
                        action: function () { page.auth.start(phoneStep.action) }
                    }
                }

                // The code step of the SMS sign-in and of the reset.
                Column {
                    id: codeStep
                    readonly property bool reset: page.mode === AuthPageState.Reset
                    visible: (page.mode === AuthPageState.Otp || reset) && page.auth.codeSent
                    width: parent.width
                    spacing: 14


                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 4
                        Text {
                            text: Rtl.text(codeStep.reset ? "کد ارسال‌شده به" : "کد 4 رقمی ارسال‌شده به")
                            textFormat: Text.PlainText
                            color: Theme.colors.textMuted
                            font.pixelSize: 13
                        }
                        Text {
                            objectName: "authSentTo"
                            text: page.auth.phone
                            textFormat: Text.PlainText
                            color: Theme.colors.text
                            font.pixelSize: 13
                            font.bold: true
                        }
                        Text {
                            text: Rtl.text(codeStep.reset ? "و رمز عبور جدید را وارد کنید" : "را وارد کنید")
                            textFormat: Text.PlainText
                            color: Theme.colors.textMuted
                            font.pixelSize: 13
                        }
                    }
                    CodeInput {
                        id: codeBoxes
                        objectName: "authCode"
                        anchors.horizontalCenter: parent.horizontalCenter
                        code: page.auth.code
                        onEdited: (value) => page.auth.code = value
                        completedAction: codeStep.reset ? null : function () { page.auth.codeCompleted() }
                    }
                    AuthInput {
                        visible: codeStep.reset
                        width: parent.width
                        auth: page.auth
                        name: "password"
                        caption: "رمز عبور جدید"
                        password: true
                    }
                    AuthInput {
                        visible: codeStep.reset
                        width: parent.width
                        auth: page.auth
                        name: "rpassword"
                        caption: "تکرار رمز عبور جدید"
                        password: true
                        submitAction: AuthPageState.FinishReset
                    }
                    Btn {
                        objectName: "authCodeSubmit"
                        width: parent.width
                        label: codeStep.reset ? "تغییر رمز و ورود" : "ورود"
                        loading: page.auth.busy
                        action: function () {
                            page.auth.start(codeStep.reset ? AuthPageState.FinishReset : AuthPageState.VerifyLogin)
                        }
                    }
                    RowLayout {
                        width: parent.width
                        // The resend control at the start.
                        LinkText {
                            objectName: "authResend"
                            visible: page.auth.countdown <= 0
                            text: Rtl.text("ارسال مجدد کد")
                            action: function () {
                                page.auth.start(codeStep.reset ? AuthPageState.ResendResetCode
                                                               : AuthPageState.ResendLoginCode)
                            }
                        }
                        Text {
                            objectName: "authResendWait"
                            visible: page.auth.countdown > 0
                            text: Rtl.text(page.auth.resendWait)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.colors.textDim
                        }
                        Item { Layout.fillWidth: true }
                        LinkText {
                            objectName: "authChangeNumber"
                            visible: !codeStep.reset
                            text: Rtl.text("تغییر شماره")
                            action: function () { page.auth.changeNumber() }
                        }
                    }
                }

                // The password form.
                Column {
                    visible: page.mode === AuthPageState.Password
                    width: parent.width
                    spacing: 4

                    AuthInput {
                        width: parent.width
                        auth: page.auth
                        name: "username"
                        caption: "نام کاربری، ایمیل یا شماره موبایل"
                        autofocus: true
                        submitAction: AuthPageState.PasswordLogin
                    }
                    AuthInput {
                        width: parent.width
                        auth: page.auth
                        name: "password"
                        caption: "رمز عبور"
                        password: true
                        submitAction: AuthPageState.PasswordLogin
                    }
                    Btn {
                        objectName: "authPasswordSubmit"
                        width: parent.width
                        label: "ورود"
                        loading: page.auth.busy
                        action: function () { page.auth.start(AuthPageState.PasswordLogin) }
                    }
                    Item { width: 1; height: 8 }
                    LinkText {
                        objectName: "authForgot"
                        anchors.left: parent.left
                        text: Rtl.text("رمز عبور را فراموش کرده‌ام")
                        action: function () { page.auth.switchMode(AuthPageState.Reset) }
                    }
                }

                // The quick-login form.
                Column {
                    visible: page.mode === AuthPageState.Quick
                    width: parent.width
                    spacing: 12

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1.4
                        color: Theme.colors.textMuted
                        font.pixelSize: 13
                        text: Rtl.text("در سایت وارد حساب خود شوید و از پنل کاربری بخش «ورود سریع اپلیکیشن» را باز کنید. کد نمایش داده‌شده را اینجا وارد کنید.")
                    }
                    AuthInput {
                        width: parent.width
                        auth: page.auth
                        name: "quick"
                        caption: "کد ورود سریع"
                        autofocus: true
                        submitAction: AuthPageState.QuickLogin
                    }
                    Btn {
                        objectName: "authQuickSubmit"
                        width: parent.width
                        label: "ورود"
                        loading: page.auth.busy
                        action: function () { page.auth.start(AuthPageState.QuickLogin) }
                    }
                }

                // The registration form: three rows of two boxes.
                Column {
                    visible: page.mode === AuthPageState.Register
                    width: parent.width
                    spacing: 4

                    GridLayout {
                        width: parent.width
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 0

                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "username"; caption: "نام کاربری"; autofocus: true }
                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "email"; caption: "ایمیل" }
                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "phone"; caption: "شماره موبایل"; hint: "09123456789" }
                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "invite"; caption: "کد معرف (اختیاری)" }
                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "password"; caption: "رمز عبور"; password: true }
                        AuthInput { Layout.fillWidth: true; Layout.preferredWidth: 1; auth: page.auth; name: "rpassword"; caption: "تکرار رمز عبور"; password: true }
                    }
                    Btn {
                        objectName: "authRegisterSubmit"
                        width: parent.width
                        label: "ثبت‌نام"
                        loading: page.auth.busy
                        action: function () { page.auth.start(AuthPageState.SubmitRegistration) }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.colors.border
                }

                // The footer: the way to the other forms, and support.
                RowLayout {
                    width: parent.width
                    spacing: 4

                    Text {
                        visible: page.auth.showTabs
                        text: Rtl.text("حساب ندارید؟ ")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.colors.textMuted
                    }
                    LinkText {
                        objectName: page.auth.showTabs ? "authRegisterLink" : "authBackLink"
                        text: Rtl.text(page.auth.showTabs ? "ثبت‌نام کنید" : "بازگشت به ورود")
                        action: function () {
                            page.auth.switchMode(page.auth.showTabs ? AuthPageState.Register : AuthPageState.Password)
                        }
                    }
                    Item { Layout.fillWidth: true }
                    HoverBox {
                        objectName: "authSupport"
                        visible: page.auth.supportUrl !== ""
                        horizontalPadding: 8
                        verticalPadding: 4
                        fg: Theme.colors.orangeText
                        activeFg: Theme.colors.orangeText
                        action: function () { page.auth.openSupport() }
                        Row {
                            spacing: 6
                            Icon {
                                glyph: Icons.Send
                                size: 14
                                color: Theme.colors.orangeText
                            }
                            Text {
                                text: Rtl.text(page.auth.supportLabel)
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.colors.orangeText
                            }
                        }
                    }
                }
            }
        }
    }
}
