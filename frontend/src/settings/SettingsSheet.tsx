// The settings panel: snapshot management and the settings.

import { SettingsIcon } from 'lucide-react'
import { useEffect, useState } from 'react'
import { Button } from '../components/ui/button'
import { Card, CardDescription, CardFooter, CardHeader, CardTitle } from '../components/ui/card'
import { ScrollArea } from '../components/ui/scroll-area'
import { Separator } from '../components/ui/separator'
import {
  Sheet,
  SheetClose,
  SheetContent,
  SheetDescription,
  SheetFooter,
  SheetHeader,
  SheetTitle,
  SheetTrigger,
} from '../components/ui/sheet'
import { ErrorStore } from '../stores/error-store'
import { fetchSnapshotList, SnapshotListStore } from '../stores/snapshot-list-store'
import { DeleteSnapshotDialog } from './DeleteSnapshotDialog'
import { ExclusionsSetting } from './ExclusionsSetting'
import { HistoryGraphSetting } from './HistoryGraphSetting'
import { listedStem } from '../model/snapshot-list'
import { SnapshotTable } from '../components/SnapshotTable'
import { StoragePathSetting } from './StoragePathSetting'
import { ThemeSetting } from './ThemeSetting'

function SectionHeading({ children }: { children: string }) {
  return <h3 className="text-sm uppercase tracking-widest text-muted-foreground">{children}</h3>
}

/** The gear button of the top bar and the settings panel it opens. */
export function SettingsSheet() {
  const previousSnapshots = SnapshotListStore((state) => state.previousSnapshots)
  // Kept here rather than in the panel, so that it outlives closing and reopening the panel.
  const [selection, setSelection] = useState<string | null>(null)
  const selectedStem = listedStem(selection, previousSnapshots)

  useEffect(() => {
    fetchSnapshotList().then(
      SnapshotListStore.getState().setPreviousSnapshots,
      (error) => {
        ErrorStore.getState().appendError(error, 'Listing the saved snapshots')
        console.error('error fetch file disk data', error)
      },
    )
  }, [])

  return (
    <Sheet>
      <SheetTrigger asChild>
        <Button variant="outline" size="icon" className="size-7">
          <SettingsIcon className="size-4" />
          <span className="sr-only">Open settings</span>
        </Button>
      </SheetTrigger>
      <SheetContent>
        <SheetHeader className="border-b">
          <SheetTitle>Settings</SheetTitle>
          <SheetDescription>Manage local snapshots and configuration.</SheetDescription>
        </SheetHeader>
        <ScrollArea className="min-h-0 flex-1">
          <div className="flex flex-col gap-4 p-6">
            <SectionHeading>Data Management</SectionHeading>
            <Card className="gap-4 p-4">
              <CardHeader>
                <CardTitle>Local Snapshots</CardTitle>
                <CardDescription>Select a snapshot below to remove it from your local storage.</CardDescription>
              </CardHeader>
              <SnapshotTable snapshots={previousSnapshots} selection={selection} onSelectionChange={setSelection} />
              <CardFooter className="justify-end">
                <DeleteSnapshotDialog stem={selectedStem} onDeleted={() => setSelection(null)} />
              </CardFooter>
            </Card>
            <Separator />
            <SectionHeading>Configurations</SectionHeading>
            <ThemeSetting />
            <HistoryGraphSetting />
            <ExclusionsSetting />
            <StoragePathSetting />
          </div>
        </ScrollArea>
        <SheetFooter className="border-t">
          <SheetClose asChild>
            <Button variant="secondary">Close</Button>
          </SheetClose>
        </SheetFooter>
      </SheetContent>
    </Sheet>
  )
}
