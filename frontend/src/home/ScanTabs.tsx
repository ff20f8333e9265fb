// The Full Disk and Custom Path tabs of the home page.

import { Tabs, TabsContent, TabsList, TabsTrigger } from '../components/ui/tabs'
import { CustomPathCard } from './CustomPathCard'
import { DiskScanCard } from './DiskScanCard'
import type { SetShowHome } from '../frame/page-switch'

/** Only the active tab's card exists: switching tabs rebuilds a card from scratch. */
export function ScanTabs({ setShowHome }: { setShowHome: SetShowHome }) {
  return (
    <Tabs defaultValue="fulldisk" className="items-center">
      <TabsList className="grid w-[400px] grid-cols-2">
        <TabsTrigger value="fulldisk">Full Disk</TabsTrigger>
        <TabsTrigger value="custompath">Custom Path</TabsTrigger>
      </TabsList>
      <TabsContent value="fulldisk">
        <DiskScanCard setShowHome={setShowHome} />
      </TabsContent>
      <TabsContent value="custompath">
        <CustomPathCard setShowHome={setShowHome} />
      </TabsContent>
    </Tabs>
  )
}
