#pragma once
// The declarative view layer. Include this one header.
//
// Example: a view with state, a lazy list keyed by id, a sheet and a hosted editor.
//
//     class Notes : public ui::View {
//     public:
//         explicit Notes(Store& store) : store_(store) { observe(store); }  // evaluated on change
//         ui::Element body() override {
//             using namespace ui;
//             auto list = ScrollReader([this](const ScrollProxy& proxy) {
//                 return ScrollView(LazyVStack({.spacing = 0}, store_.items(),
//                     [](const Note& n) { return n.id; },
//                     [this](const Note& n) {            // row objects kept by id while shown,
//                         return embed<NoteRow>(n.id, {n}).id(n.id);   // given their inputs
//                     }))
//                     .onAppear([proxy, this] {
//                         if (!store_.items().empty()) proxy.scrollTo(store_.items()[0].id);
//                     });
//             });
//             auto editor = TextEditor({.text = draft_.binding(),
//                                       .focused = focused_.binding(),
//                                       .placeholder = "Write",
//                                       .font = Font::custom("PingFang SC", 17)})
//                               .frame(std::nullopt, 40)
//                               .accessibilityIdentifier("editor");
//             return VStack({.spacing = 0}, {
//                        list,
//                        HStack({editor,
//                                Button(Image("Send").resizable().frame(34, 34),
//                                       [this] { store_.add(*draft_); draft_ = ""; })
//                                    .disabled(draft_->empty())}),
//                    })
//                 .background(Fill(Color::named("Main-BG")).ignoresSafeArea())
//                 .onChange(*draft_, [this](const std::string& t) { grow(t); })
//                 .sheet(showSettings_.binding(), [](const DismissAction& dismiss) {
//                     return Button("Done", [dismiss] { dismiss(); });
//                 });
//         }
//     private:
//         void grow(const std::string& text) { /* measure, resize the editor */ }
//         Store& store_;
//         ui::State<std::string> draft_{""};
//         ui::FocusState focused_{false};
//         ui::State<bool> showSettings_{false};
//     };
//
// Run it: ui::Window window(std::make_unique<Notes>(store)); window.show();
// Test it: ui::TestHost host; host.show<Notes>(store); host.type(ui::byId("editor"), "hi");

#include "platform/ui/Alert.hpp"
#include "platform/ui/AlignmentGuide.hpp"
#include "platform/ui/Animation.hpp"
#include "platform/ui/Assets.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Element.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/FileImporter.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Geometry.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/HostedWidget.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Host.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Material.hpp"
#include "platform/ui/Navigation.hpp"
#include "platform/ui/Picker.hpp"
#include "platform/ui/ProgressView.hpp"
#include "platform/ui/RowRevisions.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/SearchField.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Spacer.hpp"
#include "platform/ui/Stack.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextEditor.hpp"
#include "platform/ui/Transition.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"
