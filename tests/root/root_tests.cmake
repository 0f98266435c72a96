# The tests that need root: they act as another user, work on files of other owners, make a
# character device with mknod or mount a small file system in a mount namespace of their own. Without root they skip, or leave out their root cases, and say
# so. A test that needs root joins this list.
set(root_tests
  SingleInstance.ANameHeldBySomeoneElseCountsAsNoInstance
  FileDoor.APrivateFolderIsMadeInTheRuntimeFolderOnlyWhereThatIsPrivate
  TextFile.EveryWriterWritesWhatThisUserMayWriteAndKeepsItsOwnerGroupAndMode
  TextFile.AFileWrittenInPlaceKeepsItsOldTextUnlessTheNewOneIsWhole
  TextFile.AFullDiskFailsEveryWriterAndLeavesTheOldTextWhole
  TextFile.NoWriterFollowsAnotherUsersLinkInASharedFolder
  TextFile.NoWriterWritesAnotherUsersFileInASharedFolder
  TextFile.RemovalAndProbesFollowNoOtherUsersLinkInASharedFolder
  TextFile.ASaveRemovesWhatKilledSavesOfTheSameFileLeft
  StateFolder.RootWithAnotherUsersHomeMakesNothingThereAndThatUserStillWritesInPlace
  OwnHome.AnotherUsersHomeAndFoldersAreReplaced
  OwnHome.APlaceIsJudgedByWhereItLeadsAndWhatASaveMakesOnTheWay
  OwnHome.AMissingHomeTheAccountNamesIsKept
  AccountHome.IsReadForTheEffectiveUserAndAFailedReadIsNotKept
  StateFolder.ATightUmaskLeavesUsableFoldersAndAnEarlierRunsAreMended
  StateFolder.AHomeBelowAnotherUsersFolderKeepsItsOwnersCopies
  OwnHome.AHomeBelowAnotherUsersFolderIsItsOwnersOwn
  InPlaceStaging.AFiveMegabyteWriteInPlaceSucceedsWithAOneMegabyteTmp
  TextFile.EveryWriterRefusesWhatIsNotARegularFileWithoutOpeningIt
  IoVxi11Rpcgen.AnotherUserStartsAfterRootsInstrumentEnded
  SequenceFiles.AnotherUserSavesWhatThatUserMayWrite
  SequenceFiles.ASaveOverWhatIsNotARegularFileIsRefusedAndLeftAlone
  ModuleFolder.ALibraryBesideAModuleIsCheckedAsTheModuleIs
  ModuleFolder.ALibraryBesideAModuleIsCheckedForAnotherUserToo
  ExternalModule.AViewFolderTheUmaskSpoiledIsRemovedForAnotherUser
  SwitchLayer.TheWorkFileIsWrittenInPlaceWhereOnlyItIsWritableAndNeverReplacesAFifo
  DataFile.ReadOnlyFolderWritesAWritableFileAndLeavesAProtectedOneWhole
  ReportExportTest.TheExportWritesOnlyWhatTheOperatorMayWriteAndKeepsWhatItIs)

# Read by CTest through cmake/gtest_suites_ctest.cmake, which makes each listed case a test of
# its own with the label "root". Run as a script (cmake -DTEST_FOLDER=<build>/tests -P): every
# listed name must be a case of a test program under TEST_FOLDER, as their builds listed them.
if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
file(GLOB_RECURSE lists "${TEST_FOLDER}/*.gtest-list")
set(cases "")
foreach(file IN LISTS lists)
  file(STRINGS "${file}" lines)
  list(APPEND cases ${lines})
endforeach()
set(missing "")
foreach(name IN LISTS root_tests)
  if(NOT name IN_LIST cases)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "tests/root/root_tests.cmake names tests that do not exist (renamed or removed?):\n  ${names}")
endif()
